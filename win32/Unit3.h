#pragma once

#include "view/MergeJob.h"
#include "view/MergeRequest.h"
#include "win32/Window.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace trackmint {

class DialogProvider;
class TextTable;

// The Saving window: it shows the merge job's progress and how it ended.
// Each showing starts from "Please wait..." and starts the job; "Cancel", the
// title bar's close button and Escape ask it to stop.
class TForm3 : public DialogWindow
{
public:
    // job must outlive the window.
    TForm3(MergeJob& job, DialogProvider& dialogs, const TextTable& texts);
    // Stops a running merge and waits until it has cleaned up.
    ~TForm3() override;

    // Shows the window modally over owner and merges request. Returns when
    // the window is closed.
    void SavePacks(HWND owner, MergeRequest request);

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
    // The bar and its text; once the merge has ended, only with ended set.
    void ShowProgress(int64_t done, int64_t total, bool ended);
    void MergeFinished();
    void ShowMergeError(const MergeFailure& failure);
    static LRESULT CALLBACK BarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

    MergeJob& m_job;
    DialogProvider& m_dialogs;
    const TextTable& m_texts;
    MergeRequest m_request;
    FontHandle m_bold;
    bool m_running = false;
    bool m_cancelling = false; // "Cancelling..." shows until the merge has stopped
    MergeOutcome m_outcome;
    // Set by the job before it reports the end.
    std::mutex m_mutex;
    MergeOutcome m_finished;
};

} // namespace trackmint
