#pragma once

#include "runtime/IoError.h"
#include "ui/Dialogs.h"

#include <QString>

#include <exception>

class QWidget;

namespace trackmint {

// The run time's text for the error in the window's language; a text it has
// no words for, such as the system's own, as it stands.
QString IoErrorText(const IoError& error);

// The application's one error box: the run time's text as the message and
// the path it concerns as the detail.
void ShowIoError(DialogProvider& dialogs, QWidget* parent, const IoError& error);
void ShowOtherError(DialogProvider& dialogs, QWidget* parent, const std::exception& error);

// Runs one handler. An error stops it where it arose and is shown; nothing
// escapes into Qt's event loop. False when the handler stopped on an error.
template <typename Handler>
bool RunHandler(DialogProvider& dialogs, QWidget* parent, Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const IoError& error) {
        ShowIoError(dialogs, parent, error);
    } catch (const std::exception& error) {
        ShowOtherError(dialogs, parent, error);
    }
    return false;
}

} // namespace trackmint
