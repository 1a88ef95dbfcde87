#pragma once

#include <string>
#include <vector>
#include <windows.h>

namespace trackmint {

class TextTable;

// The modal dialogs the windows open. The program uses SystemDialogs; tests
// answer them from a script instead.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;

    // The chosen files, full paths in the order the dialog gives them; none
    // when the user cancels.
    virtual std::vector<std::wstring> OpenFileNames(HWND owner, const std::wstring& folder,
                                                    const std::wstring& filter) = 0;
    // The name of the file to write, with suffix (".lvk", ".lvkjob") added
    // as WithSuffix does; an existing file only once the user has agreed to
    // replace it. Empty when the user cancels.
    virtual std::wstring SaveFileName(HWND owner, const std::wstring& folder,
                                      const std::wstring& filter, const std::wstring& suffix) = 0;
    // The folder chosen, which may be new; empty when the user cancels.
    virtual std::wstring FolderName(HWND owner, const std::wstring& folder) = 0;
    virtual void ShowError(HWND owner, const std::wstring& text, const std::wstring& detail) = 0;
    // Tells the user something that is not an error, such as what a drop
    // left out.
    virtual void ShowNotice(HWND owner, const std::wstring& text, const std::wstring& detail) = 0;
    // Asks whether to go on as action says ("Leave them out") or to cancel;
    // true for the action.
    virtual bool Confirm(HWND owner, const std::wstring& text, const std::wstring& detail,
                         const std::wstring& action) = 0;
};

// The common file dialogs and message boxes of Windows.
class SystemDialogs : public DialogProvider
{
public:
    explicit SystemDialogs(const TextTable& texts) : m_texts(texts) {}

    std::vector<std::wstring> OpenFileNames(HWND owner, const std::wstring& folder,
                                            const std::wstring& filter) override;
    std::wstring SaveFileName(HWND owner, const std::wstring& folder, const std::wstring& filter,
                              const std::wstring& suffix) override;
    std::wstring FolderName(HWND owner, const std::wstring& folder) override;
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& detail) override;
    void ShowNotice(HWND owner, const std::wstring& text, const std::wstring& detail) override;
    bool Confirm(HWND owner, const std::wstring& text, const std::wstring& detail,
                 const std::wstring& action) override;

private:
    const TextTable& m_texts;
};

} // namespace trackmint
