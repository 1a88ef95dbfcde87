#include "win32/ErrorBox.h"

#include "win32/Texts.h"

namespace trackmint {

// The run time's texts stand in the string table in the order of IoCode, up
// to System, which has none: its texts are the system's own.
static_assert(TextId::BlockInHeader - TextId::FileNotFound ==
                  static_cast<unsigned>(IoCode::BlockInHeader) &&
              static_cast<unsigned>(IoCode::BlockInHeader) + 1 ==
                  static_cast<unsigned>(IoCode::System));

std::wstring IoErrorText(const TextTable& texts, const IoError& error)
{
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
