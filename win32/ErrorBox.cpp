#include "win32/ErrorBox.h"

#include "win32/Texts.h"

namespace trackmint {

std::wstring IoErrorText(const TextTable& texts, const IoError& error)
{
    // The texts stand in the string table in the order of IoCode, up to System.
    if (error.Code() != IoCode::System)
        return texts.Get(TextId::FileNotFound + static_cast<unsigned>(error.Code()));
    return WideText(error.Text());
}

void ShowIoError(DialogProvider& dialogs, const TextTable& texts, HWND owner, const IoError& error)
{
    dialogs.ShowError(owner, IoErrorText(texts, error), WideText(error.Path()));
}

void ShowOtherError(DialogProvider& dialogs, HWND owner, const std::exception& error)
{
    dialogs.ShowError(owner, WideText(error.what()), std::wstring());
}

} // namespace trackmint
