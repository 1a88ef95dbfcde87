#pragma once

#include "merge/WorkFolder.h"
#include "view/MergeJob.h"
#include "view/MergeRequest.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TForm3;
}

namespace trackmint {

class DialogProvider;

// The Saving window. Each showing starts from "Please wait...", runs the
// merge on a worker thread while it shows the progress, and then says how it
// ended. "Cancel", the title bar's close button and Escape ask the merge to
// stop.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    TForm3(WorkFolders folders, DialogProvider& dialogs, QWidget* parent = nullptr);
    // Stops a running merge and waits until it has cleaned up.
    ~TForm3() override;

    // Shows the window modally and merges what the request says. Returns
    // when the window is closed.
    void SavePacks(const MergeRequest& request);

    bool MergeRunning() const { return m_job.Running(); }
    // Asks a running merge to stop and waits until it has, and has removed
    // what it wrote. How it ended is shown once the window thread gets there.
    void StopMerge();

    // What runs the request: RunMergeRequest, unless a test wraps it, for
    // instance to install a fault plan on the merge's thread.
    void SetMergeRunner(MergeRunner runner) { m_job.SetRunner(std::move(runner)); }
    // How the last merge ended, once the window has shown it.
    const std::optional<MergeOutcome>& LastOutcome() const { return m_outcome; }

    void FormShow();
    void Button1Click(); // Ok
    void Button2Click(); // Cancel

public slots:
    // Escape.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void KeepTextsClearOfTheEdge();
    void StartMerge();
    void ShowProgress(int64_t done, int64_t total);
    void MergeFinished(const MergeOutcome& outcome);
    void ShowMergeError(const MergeFailure& failure);
    static QString TracksDoneText(int64_t done, int64_t total);

    std::unique_ptr<Ui::TForm3> m_ui;
    DialogProvider& m_dialogs;
    MergeRequest m_request;
    bool m_mergePending = false;
    // Progress that reaches the window after the end of its merge is dropped.
    bool m_showingProgress = false;
    bool m_cancelling = false; // "Cancelling..." shows until the merge has stopped
    int64_t m_tracksTotal = 0;
    std::optional<MergeOutcome> m_outcome;
    MergeJob m_job;
};

} // namespace trackmint
