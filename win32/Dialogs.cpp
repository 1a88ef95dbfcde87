/*
 * Implements SystemDialogs with the shell's COM file dialogs, message boxes and a task dialog.
 * Each file dialog is made by Create, set up by SetUp (or inline for folders), shown modally, and
 * its shell items turned into file system paths by PathOf. Every COM pointer is held in a ComPtr,
 * so Release runs on each return path. A cancel or a failed step gives an empty result, never an
 * exception. SaveFileName asks again until the user picks a free name, agrees to a replace or
 * cancels.
 */
#include "win32/Dialogs.h"

#include "win32/PackFiles.h"
#include "win32/Texts.h"

#include <commctrl.h>
#include <memory>
#include <shobjidl.h>

namespace trackmint {

namespace {

// Deleter for unique_ptr that calls Release instead of delete, so a ComPtr gives back the one
// reference its creating call handed out.
struct ComRelease
{
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T> using ComPtr = std::unique_ptr<T, ComRelease>;

// Gives null instead of throwing when the object cannot be made; every caller checks for that and
// returns an empty result.
template <typename T> ComPtr<T> Create(REFCLSID id)
{
    T* object = nullptr;
    if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T),
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    return ComPtr<T>(object);
}

// Empty when the item has no file system path; callers read empty as nothing chosen.
std::wstring PathOf(IShellItem& item)
{
    wchar_t* name = nullptr;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &name)))
        return {};
    std::wstring path = name;
    // The shell allocates the name with the COM task allocator, so it is freed with CoTaskMemFree
    // once copied.
    CoTaskMemFree(name);
    return path;
}

// Starts in folder and offers packs only.
void SetUp(IFileDialog& dialog, const std::wstring& folder, const std::wstring& filter,
           FILEOPENDIALOGOPTIONS options)
{
    const COMDLG_FILTERSPEC types[] = {{filter.c_str(), L"*.lvk"}};
    dialog.SetFileTypes(1, types);
    // The index is 1-based, so 1 selects the only entry.
    dialog.SetFileTypeIndex(1);
    FILEOPENDIALOGOPTIONS current = 0;
    dialog.GetOptions(&current);
    // The options are added to the dialog's defaults rather than replacing them;
    // FOS_FORCEFILESYSTEM limits choices to items that have a file system path, which PathOf
    // needs.
    dialog.SetOptions(current | options | FOS_FORCEFILESYSTEM);
    IShellItem* start = nullptr;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
        // Releases the reference that SHCreateItemFromParsingName returned when the block ends; a
        // folder that cannot be parsed leaves the dialog at its default start.
        const ComPtr<IShellItem> owned(start);
        dialog.SetFolder(start);
    }
}

void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& detail, UINT icon)
{
    // The detail follows a blank line only when it is not empty; "Cannot read" with "C:\a.lvk"
    // shows as "Cannot read\n\nC:\a.lvk".
    const std::wstring message = detail.empty() ? text : text + L"\n\n" + detail;
    MessageBoxW(owner, message.c_str(), L"Trackmint", MB_OK | icon);
}

} // namespace

std::vector<std::wstring> SystemDialogs::OpenFileNames(HWND owner, const std::wstring& folder,
                                                       const std::wstring& filter)
{
    std::vector<std::wstring> paths;
    const ComPtr<IFileOpenDialog> dialog = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    if (!dialog)
        return paths;
    SetUp(*dialog, folder, filter, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST);
    // Show also fails when the user cancels, so a cancel and an error both give no paths.
    if (FAILED(dialog->Show(owner)))
        return paths;
    IShellItemArray* chosen = nullptr;
    if (FAILED(dialog->GetResults(&chosen)))
        return paths;
    const ComPtr<IShellItemArray> results(chosen);
    DWORD count = 0;
    // If GetCount fails, count stays 0 and the loop is skipped.
    results->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        IShellItem* item = nullptr;
        if (FAILED(results->GetItemAt(i, &item)))
            continue;
        const ComPtr<IShellItem> owned(item);
        // Items without a file system path are skipped, so fewer paths than items chosen can come
        // back.
        if (std::wstring path = PathOf(*item); !path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

std::wstring SystemDialogs::SaveFileName(HWND owner, const std::wstring& folder,
                                         const std::wstring& filter, const std::wstring& suffix)
{
    const ComPtr<IFileSaveDialog> dialog = Create<IFileSaveDialog>(CLSID_FileSaveDialog);
    if (!dialog)
        return {};
    // The question is asked below, about the name that will be written:
    // "pack" writes pack.lvk, and "pack.txt" writes pack.txt.lvk.
    SetUp(*dialog, folder, filter, 0);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // With FOS_OVERWRITEPROMPT left on, the dialog would itself ask about the name as typed, which
    // may differ from target once the suffix is added.
    dialog->SetOptions(options & ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT));
    for (;;) {
        if (FAILED(dialog->Show(owner)))
            return {};
        IShellItem* item = nullptr;
        if (FAILED(dialog->GetResult(&item)))
            return {};
        const ComPtr<IShellItem> owned(item);
        const std::wstring chosen = PathOf(*item);
        if (chosen.empty())
            return {};
        const std::wstring target = WithSuffix(chosen, suffix);
        // Any failure of GetFileAttributesW, not only a missing file, counts as a free name and is
        // returned without a question.
        if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
            return target;
        const std::wstring question = FormatText(m_texts.Get(TextId::Replace), {target});
        if (MessageBoxW(owner, question.c_str(), L"Trackmint", MB_YESNO | MB_ICONWARNING) == IDYES)
            return target;
        // On "No" the dialog opens again with the typed name, without its folder, filled in for
        // editing.
        dialog->SetFileName(FileNameOf(chosen).c_str());
    }
}

std::wstring SystemDialogs::FolderName(HWND owner, const std::wstring& folder)
{
    const ComPtr<IFileOpenDialog> dialog = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    if (!dialog)
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // SetUp is not used here, as a folder pick takes no pack filter.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    IShellItem* start = nullptr;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
        const ComPtr<IShellItem> owned(start);
        dialog->SetFolder(start);
    }
    if (FAILED(dialog->Show(owner)))
        return {};
    IShellItem* item = nullptr;
    if (FAILED(dialog->GetResult(&item)))
        return {};
    const ComPtr<IShellItem> owned(item);
    return PathOf(*item);
}

// ShowError and ShowNotice differ only in the icon they pass to ShowMessage.
void SystemDialogs::ShowError(HWND owner, const std::wstring& text, const std::wstring& detail)
{
    ShowMessage(owner, text, detail, MB_ICONERROR);
}

void SystemDialogs::ShowNotice(HWND owner, const std::wstring& text, const std::wstring& detail)
{
    ShowMessage(owner, text, detail, MB_ICONINFORMATION);
}

bool SystemDialogs::Confirm(HWND owner, const std::wstring& text, const std::wstring& detail,
                            const std::wstring& action)
{
    // A task dialog, as only it names its buttons after what they do.
    constexpr int Action = 100;
    const TASKDIALOG_BUTTON buttons[] = {{Action, action.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    // Lets Esc and the close box answer as Cancel.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = L"Trackmint";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = text.c_str();
    config.pszContent = detail.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    // Cancel is the default, so pressing Enter does not take the action.
    config.nDefaultButton = IDCANCEL;
    int chosen = IDCANCEL;
    // A task dialog that cannot be shown counts as a refusal.
    if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr)))
        return false;
    // Only the one custom button counts as yes; any way of cancelling leaves IDCANCEL and gives
    // false.
    return chosen == Action;
}

} // namespace trackmint
