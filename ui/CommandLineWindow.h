#pragma once

#include "view/JobView.h"

#include <QDialog>

namespace trackmint {

// The list as the trackmint-cli command that writes the same pack: what -o
// names, the command to read or select, Copy (to the clipboard) and Close.
class CommandLineWindow : public QDialog
{
    Q_OBJECT

public:
    CommandLineWindow(const ShownCommand& command, QWidget* parent = nullptr);
};

} // namespace trackmint
