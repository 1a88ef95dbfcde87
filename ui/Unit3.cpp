#include "ui/Unit3.h"

#include "merge/ProgressThrottle.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/PackInfo.h"
#include "ui_Unit3.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

namespace trackmint {

TForm3::TForm3(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm3>()), m_state(state),
      m_folders(std::move(folders)), m_dialogs(dialogs), m_merge(BuildMergedPack)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont());
    // Smaller is allowed, larger is not.
    setMaximumSize(InsideSize(265, 135));
    resize(InsideSize(265, 135));
    move(508, 414);
    m_ui->Label2->adjustSize();
    KeepTextsClearOfTheEdge();

    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &TForm3::MergeFinished);
}

TForm3::~TForm3()
{
    StopMerge();
}

void TForm3::KeepTextsClearOfTheEdge()
{
    // Longer texts than the English, which would run up to the window's
    // right edge, are centred instead.
    QLabel* label = m_ui->Label2;
    int widest = 0;
    for (const QString& text :
         {tr("Please wait..."), tr("  Save ok!"), tr("  Save failed!"), tr("  Save cancelled!")})
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    const int width = maximumWidth();
    constexpr int margin = 16;
    if (label->x() + widest + margin > width)
        label->move((width - widest) / 2, label->y());
    m_labelLeft = label->x();
}

void TForm3::SavePacks(std::vector<std::string> packs, std::string output, TrackChoice choice)
{
    m_packs = std::move(packs);
    m_output = std::move(output);
    m_choice = std::move(choice);
    m_mergePending = true;
    exec();
}

void TForm3::StopMerge()
{
    if (!MergeRunning())
        return;
    m_stop.request_stop();
    m_watcher.waitForFinished();
}

void TForm3::FormShow()
{
    setWindowTitle(tr("Saving..."));
    m_showingWaiting = false;
    m_ui->Label2->move(m_labelLeft, m_ui->Label2->y());
    SetAutoSizeText(m_ui->Label2, tr("Please wait..."));
    m_ui->Button1->setEnabled(false);
    m_ui->Button2->setEnabled(true);
    m_ui->ProgressBar1->setValue(0);
    // The bar counts tracks once the merge says how many.
    m_ui->ProgressBar1->setFormat(QString());
    m_tracksTotal = 0;
    if (m_mergePending) {
        m_mergePending = false;
        StartMerge();
    }
}

void TForm3::Button1Click()
{
    close();
}

void TForm3::Button2Click()
{
    m_stop.request_stop();
    m_ui->Button2->setEnabled(false);
}

void TForm3::reject()
{
    if (MergeRunning()) {
        Button2Click();
        return;
    }
    QDialog::reject();
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Coming back from the task bar is no new showing.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    if (MergeRunning()) {
        // The user's close button is one more Cancel, and the window stays to
        // say how the merge ended. The program closes it when it quits: the
        // merge then stops and cleans up first.
        if (event->spontaneous()) {
            Button2Click();
            event->ignore();
            return;
        }
        StopMerge();
    }
    QDialog::closeEvent(event);
}

void TForm3::StartMerge()
{
    StopMerge();
    m_stop = std::stop_source();
    m_showingProgress = true;

    // Reports arrive on the worker and are shown on the window thread.
    MergeProgress progress = [this, throttle = ProgressThrottle()](int64_t done,
                                                                   int64_t total) mutable {
        if (throttle.Due(done, total))
            QMetaObject::invokeMethod(
                this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
    };
    // A merge that meets another one waits for it, and says so.
    LockWait wait{true, [this] {
                      QMetaObject::invokeMethod(
                          this, [this] { ShowWaiting(); }, Qt::QueuedConnection);
                  }};
    // The worker gets copies of all it needs and a state of its own; the
    // window's state is touched on the window thread only.
    m_watcher.setFuture(
        QtConcurrent::run([merge = m_merge, packs = m_packs, folders = m_folders, output = m_output,
                           choice = m_choice, progress = std::move(progress),
                           stop = m_stop.get_token(), wait = std::move(wait)] {
            Outcome outcome;
            outcome.state.OutputPath = output;
            try {
                merge(packs, folders, outcome.state, progress, stop, choice, wait);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            return outcome;
        }));
}

void TForm3::ShowWaiting()
{
    if (!m_showingProgress)
        return;
    m_showingWaiting = true;
    QLabel* label = m_ui->Label2;
    SetAutoSizeText(label, tr("Waiting for another merge to end..."));
    // Longer than the other texts: centred, or from the left edge if wider.
    label->move(std::max(0, (width() - label->width()) / 2), label->y());
}

void TForm3::ShowProgress(int64_t done, int64_t total)
{
    if (!m_showingProgress)
        return;
    if (m_showingWaiting) {
        // The other merge has ended, and this one runs.
        m_showingWaiting = false;
        m_ui->Label2->move(m_labelLeft, m_ui->Label2->y());
        SetAutoSizeText(m_ui->Label2, tr("Please wait..."));
    }
    // The bar counts in int.
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    m_ui->ProgressBar1->setRange(0, std::max(static_cast<int>(total >> shift), 1));
    m_ui->ProgressBar1->setValue(static_cast<int>(done >> shift));
    m_ui->ProgressBar1->setFormat(TracksDoneText(done, total));
    m_tracksTotal = total;
}

QString TForm3::TracksDoneText(int64_t done, int64_t total)
{
    return tr("%1 of %n tracks", nullptr, static_cast<int>(total % 1000000)).arg(done);
}

void TForm3::ShowMergeError(const IoError& error)
{
    // A kept track whose data lie outside its pack is what a merge cannot
    // read: the box says which it is, and how to save the rest.
    const std::optional<KeptDamage> damage =
        error.Code() == IoCode::ReadBeyondEnd ? m_state.FirstKeptDamage() : std::nullopt;
    if (!damage) {
        ShowIoError(m_dialogs, this, error);
        return;
    }
    const ListedPack& listed = m_state.Pack(damage->Pack);
    const QString pack = QDir::toNativeSeparators(QString::fromUtf8(listed.ShownPath));
    const TrackAt& track = damage->Track;
    m_dialogs.ShowError(
        this,
        IoErrorText(error) + u'\n' +
            tr("Track %1 %2 of %3 is damaged. Leave it out in the pack's tracks to save the "
               "rest.")
                .arg(LevelWordText(track.Level))
                .arg(track.Index + 1)
                .arg(QFileInfo(pack).fileName()),
        pack);
}

void TForm3::MergeFinished()
{
    m_showingProgress = false;
    m_showingWaiting = false;
    m_ui->Label2->move(m_labelLeft, m_ui->Label2->y());
    const Outcome outcome = m_watcher.result();

    bool stopped = false;
    bool failed = false;
    const bool saved = RunHandler(m_dialogs, this,
                                  [&] {
                                      if (!outcome.failure)
                                          return;
                                      try {
                                          std::rethrow_exception(outcome.failure);
                                      } catch (const MergeStopped&) {
                                          stopped = true;
                                      } catch (const IoError& error) {
                                          ShowMergeError(error);
                                          failed = true;
                                      }
                                  }) &&
                       !failed;
    if (stopped) {
        setWindowTitle(tr("Save cancelled"));
        SetAutoSizeText(m_ui->Label2, tr("  Save cancelled!"));
    } else {
        if (saved) {
            m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
            m_ui->ProgressBar1->setFormat(TracksDoneText(m_tracksTotal, m_tracksTotal));
        }
        setWindowTitle(saved ? tr("Save ok") : tr("Save failed"));
        SetAutoSizeText(m_ui->Label2, saved ? tr("  Save ok!") : tr("  Save failed!"));
    }
    m_ui->Button2->setEnabled(false);
    m_ui->Button1->setEnabled(true);
    m_ui->Button1->setFocus();
}

} // namespace trackmint
