#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "view/MergeJob.h"
#include "view/PacksView.h"
#include "win32/Dialogs.h"
#include "win32/ErrorBox.h"
#include "win32/Texts.h"
#include "win32/Unit1.h"
#include "win32/Unit2.h"
#include "win32/Unit3.h"

#include <commctrl.h>
#include <memory>
#include <objbase.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The packs and folders named on the command line, in Unicode whatever the
// code page.
std::vector<std::wstring> StartPacks()
{
    int count = 0;
    struct LocalRelease
    {
        void operator()(wchar_t** args) const { LocalFree(args); }
    };
    const std::unique_ptr<wchar_t*, LocalRelease> args(
        CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::wstring> packs;
    for (int i = 1; args && i < count; ++i)
        packs.emplace_back(args.get()[i]);
    return packs;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    // The file dialogs are COM objects of the window thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    const trackmint::TextTable texts = trackmint::TextTable::ForUser();
    trackmint::SystemDialogs dialogs(texts);
    trackmint::CollectionState state;
    trackmint::PacksView view(state, texts);
    // Without a base folder every merge fails and says why; the window opens
    // all the same.
    std::string workBase;
    trackmint::RunHandler(dialogs, texts, nullptr,
                          [&] { workBase = trackmint::DefaultWorkBase(); });
    const trackmint::WorkFolders folders = trackmint::WorkFoldersUnder(workBase);

    // Created in this order and alive until the end: the main window first,
    // whose creation prepares the work folders, then About, then Saving.
    trackmint::MergeJob job(folders);
    trackmint::TForm1 form1(view, folders, dialogs, texts);
    trackmint::TForm2 form2(texts);
    trackmint::TForm3 form3(job, dialogs, texts);
    form1.AboutRequested = [&] { form2.ShowModal(form1.Handle()); };
    form1.SaveRequested = [&](const trackmint::MergeRequest& request) {
        form3.SavePacks(form1.Handle(), request);
    };
    form1.Closed = [] { PostQuitMessage(0); };

    const HWND window = form1.Create();
    ShowWindow(window, show);
    form1.OpenPacks(StartPacks());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Enter and Escape work as in every dialog.
        if (!IsWindow(window) || !IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
