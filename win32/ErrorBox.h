#pragma once

#include "runtime/IoError.h"
#include "win32/Dialogs.h"

#include <exception>
#include <string>
#include <windows.h>

namespace trackmint {

class TextTable;

// The application's one error box: the run time's text as the message and
// the path it concerns as the detail.
void ShowIoError(DialogProvider& dialogs, const TextTable& texts, HWND owner, const IoError& error);
void ShowOtherError(DialogProvider& dialogs, HWND owner, const std::exception& error);

// Runs one handler. An error stops it where it arose and is shown; nothing
// escapes into the message loop. False when the handler stopped on an error.
template <typename Handler>
bool RunHandler(DialogProvider& dialogs, const TextTable& texts, HWND owner, Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const IoError& error) {
        ShowIoError(dialogs, texts, owner, error);
    } catch (const std::exception& error) {
        ShowOtherError(dialogs, owner, error);
    }
    return false;
}

} // namespace trackmint
