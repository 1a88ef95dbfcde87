/*
 * Shows the two kinds of error that RunHandler catches in one error box: an IoError's text in the
 * table's language with its path as the detail, or any other exception's what() with no detail.
 */
#include "win32/ErrorBox.h"

#include "view/Texts.h"
#include "win32/Texts.h"

namespace trackmint {

void ShowIoError(DialogProvider& dialogs, const TextTable& texts, HWND owner, const IoError& error)
{
    dialogs.ShowError(owner, WideText(IoErrorText(texts, error)), WideText(error.Path()));
}

void ShowOtherError(DialogProvider& dialogs, HWND owner, const std::exception& error)
{
    dialogs.ShowError(owner, WideText(error.what()), std::wstring());
}

} // namespace trackmint
