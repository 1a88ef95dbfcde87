#include "ui/Unit3.h"

#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/PackPaths.h"
#include "ui/ViewTexts.h"
#include "ui_Unit3.h"
#include "view/PacksView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

namespace trackmint {

TForm3::TForm3(WorkFolders folders, DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm3>()), m_dialogs(dialogs),
      m_job(std::move(folders))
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
         {tr("Please wait..."), tr("  Save ok!"), tr("  Save failed!"), tr("  Save cancelled!"),
          Shown(QtTexts().Translate(Texts::Cancelling))})
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    const int width = maximumWidth();
    constexpr int margin = 16;
    if (label->x() + widest + margin > width)
        label->move((width - widest) / 2, label->y());
}

void TForm3::SavePacks(const MergeRequest& request)
{
    m_request = request;
    m_mergePending = true;
    exec();
}

void TForm3::StopMerge()
{
    m_job.StopAndWait();
}

void TForm3::FormShow()
{
    setWindowTitle(tr("Saving..."));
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
    m_job.Stop();
    m_ui->Button2->setEnabled(false);
    if (m_showingProgress && !m_cancelling) {
        m_cancelling = true;
        SetAutoSizeText(m_ui->Label2, Shown(QtTexts().Translate(Texts::Cancelling)));
    }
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
    m_showingProgress = true;
    m_cancelling = false;
    m_outcome.reset();
    // The job reports on its own thread; the window shows it on its own.
    MergeEvents events;
    events.Progress = [this](int64_t done, int64_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
    };
    events.Finished = [this](const MergeOutcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { MergeFinished(outcome); }, Qt::QueuedConnection);
    };
    m_job.Start(m_request, std::move(events));
}

void TForm3::ShowProgress(int64_t done, int64_t total)
{
    if (!m_showingProgress)
        return;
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
    return Shown(FormatText(QtTexts().Plural(Texts::TracksDone, total), {std::to_string(done)}));
}

void TForm3::ShowMergeError(const MergeFailure& failure)
{
    const IoError error(failure.Code, failure.Text, failure.Path);
    // A kept track whose data lie outside its pack is what a merge cannot
    // read: the box says which it is, and how to save the rest.
    if (!failure.Pack || !failure.Track || failure.Code != IoCode::ReadBeyondEnd) {
        ShowIoError(m_dialogs, this, error);
        return;
    }
    const QString pack = Shown(m_request.Packs.at(*failure.Pack).ShownPath);
    m_dialogs.ShowError(
        this,
        IoErrorText(error) + u'\n' +
            tr("Track %1 %2 of %3 is damaged. Leave it out in the pack's tracks to save the "
               "rest.")
                .arg(Shown(LevelWordText(QtTexts(), failure.Track->Level)))
                .arg(failure.Track->Index + 1)
                .arg(Shown(FileNameOf(m_request.Packs.at(*failure.Pack).ShownPath))),
        pack);
}

void TForm3::MergeFinished(const MergeOutcome& outcome)
{
    m_showingProgress = false;
    m_cancelling = false;
    m_outcome = outcome;
    switch (outcome.End) {
    case MergeOutcome::Ending::Cancelled:
        setWindowTitle(tr("Save cancelled"));
        SetAutoSizeText(m_ui->Label2, tr("  Save cancelled!"));
        break;
    case MergeOutcome::Ending::Failed:
        if (outcome.Failure.Code == IoCode::System && outcome.Failure.Path.empty())
            m_dialogs.ShowError(this, QString::fromLocal8Bit(outcome.Failure.Text), QString());
        else
            ShowMergeError(outcome.Failure);
        setWindowTitle(tr("Save failed"));
        SetAutoSizeText(m_ui->Label2, tr("  Save failed!"));
        break;
    case MergeOutcome::Ending::Written:
        m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
        // What was written, whatever the last report said.
        m_ui->ProgressBar1->setFormat(TracksDoneText(outcome.Tracks, outcome.Tracks));
        setWindowTitle(tr("Save ok"));
        SetAutoSizeText(m_ui->Label2, tr("  Save ok!"));
        break;
    }
    m_ui->Button2->setEnabled(false);
    m_ui->Button1->setEnabled(true);
    m_ui->Button1->setFocus();
}

} // namespace trackmint
