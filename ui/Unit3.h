#pragma once

#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"

#include <QDialog>
#include <QFutureWatcher>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace Ui {
class TForm3;
}

namespace trackmint {

class DialogProvider;

// The Saving window. Each showing starts from "Please wait...", runs the
// merge on a worker thread while it shows the progress, and then says how it
// ended. While another merge holds the work folders it says so and waits
// for it. "Cancel", the title bar's close button and Escape ask the merge to
// stop, or to stop waiting.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // What the worker runs: BuildMergedPack, unless a test wraps it, for
    // instance to install a fault plan on the worker thread.
    using MergeFunction =
        std::function<void(const std::vector<std::string>& packs, const WorkFolders& folders,
                           CollectionState& state, const MergeProgress& progress,
                           std::stop_token stop, const TrackChoice& choice, const LockWait& wait)>;

    TForm3(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
           QWidget* parent = nullptr);
    // Stops a running merge and waits until it has cleaned up.
    ~TForm3() override;

    // Shows the window modally and merges what choice keeps of packs, in
    // this order, into output. Returns when the window is closed.
    void SavePacks(std::vector<std::string> packs, std::string output, TrackChoice choice = {});

    bool MergeRunning() const { return m_watcher.isRunning(); }
    // Asks a running merge to stop and waits until it has, and has removed
    // what it wrote. How it ended is shown once the window thread gets there.
    void StopMerge();

    void SetMergeFunction(MergeFunction merge) { m_merge = std::move(merge); }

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
    // What the worker hands back: the state it filled, and why it stopped
    // early, if it did.
    struct Outcome
    {
        CollectionState state;
        std::exception_ptr failure;
    };

    void StartMerge();
    void ShowWaiting();
    void ShowProgress(int64_t done, int64_t total);
    void MergeFinished();
    void ShowMergeError(const IoError& error);
    static QString TracksDoneText(int64_t done, int64_t total);

    std::unique_ptr<Ui::TForm3> m_ui;
    CollectionState& m_state;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    MergeFunction m_merge;
    std::vector<std::string> m_packs;
    std::string m_output;
    TrackChoice m_choice;
    bool m_mergePending = false;
    // Progress that reaches the window after the end of its merge is dropped.
    bool m_showingProgress = false;
    bool m_showingWaiting = false;
    int64_t m_tracksTotal = 0;
    int m_labelLeft = 0; // where "Please wait..." starts
    std::stop_source m_stop;
    QFutureWatcher<Outcome> m_watcher;
};

} // namespace trackmint
