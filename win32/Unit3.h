#pragma once

#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "win32/Window.h"

#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {

class DialogProvider;
class TextTable;

// The Saving window. Each showing starts from "Please wait...", runs the
// merge on a worker thread while it shows the progress, and then says how it
// ended. "Cancel", the title bar's close button and Escape ask the merge to
// stop. A merge that meets another one waits for it, saying so.
class TForm3 : public DialogWindow
{
public:
    // What the worker runs: BuildMergedPack, unless a test wraps it.
    using MergeFunction =
        std::function<void(const std::vector<std::string>& packs, const WorkFolders& folders,
                           CollectionState& state, const MergeProgress& progress,
                           std::stop_token stop, const TrackChoice& choice, const LockWait& wait)>;

    TForm3(WorkFolders folders, DialogProvider& dialogs, const TextTable& texts);
    // Stops a running merge and waits until it has cleaned up.
    ~TForm3() override;

    // Shows the window modally over owner and merges what choice keeps of
    // packs, in this order, into output. Returns when the window is closed.
    void SavePacks(HWND owner, std::vector<std::string> packs, std::string output,
                   TrackChoice choice = {});

    void SetMergeFunction(MergeFunction merge) { m_merge = std::move(merge); }
    // The listed packs, for the error box to name a damaged track that a
    // merge failed at; listed must outlive the window.
    void SetListed(const CollectionState& listed) { m_listed = &listed; }
    bool MergeRunning() const { return m_running; }

    // Called with the window: once it is up with its merge running, and once
    // it says how the merge ended. Tests drive it from here.
    std::function<void(HWND)> Shown;
    std::function<void(HWND)> Ended;

    void FormShow();
    void Button1Click(); // Ok
    void Button2Click(); // Cancel

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void KeepTextsClearOfTheEdge();
    void StartMerge();
    void ShowWaiting();
    void ShowProgress(int64_t done, int64_t total);
    void MergeFinished();
    void ShowMergeError(const IoError& error);
    static LRESULT CALLBACK BarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    const TextTable& m_texts;
    MergeFunction m_merge;
    const CollectionState* m_listed = nullptr;
    std::vector<std::string> m_packs;
    std::string m_output;
    TrackChoice m_choice;
    FontHandle m_bold;
    bool m_running = false;
    bool m_waiting = false;
    // Set by the worker before it reports the end.
    std::mutex m_mutex;
    std::exception_ptr m_failure;
    // Last: it stops and joins first when the window goes.
    std::jthread m_worker;
};

} // namespace trackmint
