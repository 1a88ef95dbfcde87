#include "ui/ErrorBox.h"

#include "ui/PackPaths.h"

#include <QString>

namespace trackmint {

void ShowIoError(DialogProvider& dialogs, QWidget* parent, const IoError& error)
{
    dialogs.ShowError(parent, QString::fromStdString(error.Text()), PathText(error.Path()));
}

void ShowOtherError(DialogProvider& dialogs, QWidget* parent, const std::exception& error)
{
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()), QString());
}

} // namespace trackmint
