#include "ui/Unit1.h"

#include "format/PackHeader.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/PackInfo.h"
#include "ui/PackList.h"
#include "ui/PackPaths.h"
#include "ui/TracksWindow.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace trackmint {

namespace {

constexpr int ItemHeight = 13;
constexpr QColor FormTextColour{0, 0, 255};

// Caption and value label of each level.
PerLevel<std::pair<QLabel*, QLabel*>> LevelLabels(Ui::TForm1& ui)
{
    return {{{ui.Label3, ui.Label10}, {ui.Label4, ui.Label11}, {ui.Label5, ui.Label12}}};
}

void SetNumber(QLabel* label, qint64 value)
{
    SetAutoSizeText(label, QString::number(value));
}

// A value follows its caption; with a wider font than the window was drawn
// for, the caption would otherwise run into it.
void PlaceAfter(QLabel* caption, QLabel* value)
{
    const int left = std::max(value->x(), caption->x() + caption->width());
    value->move(left, value->y());
}

std::shared_ptr<ListedPack> ListedOf(const QListWidgetItem* item)
{
    return item->data(TForm1::ListedRole).value<std::shared_ptr<ListedPack>>();
}

size_t LeftOutTotal(const TrackKeep& keep)
{
    size_t total = 0;
    for (TrackLevel level : TrackLevels)
        total += LeftOutOf(keep, level);
    return total;
}

// The header's counts, less the tracks left out.
LevelCounts KeptCounts(const ListedPack& listed)
{
    LevelCounts counts = listed.Tracks.Header.Counts;
    for (TrackLevel level : TrackLevels)
        counts[LevelIndex(level)] -= static_cast<int32_t>(LeftOutOf(listed.Keep, level));
    return counts;
}

} // namespace

TForm1::TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>()), m_state(state),
      m_folders(std::move(folders)), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    for (TrackLevel level : TrackLevels)
        LevelLabels(*m_ui)[LevelIndex(level)].first->setText(LevelCaptionText(level));
    ApplyLook();

    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunHandler(m_dialogs, this, [&] { (this->*handler)(); }); };
    };
    connect(m_ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(m_ui->Label2, &ClickLabel::Clicked, this, guarded(&TForm1::Label2Click));
    connect(m_ui->ListBox1, &PackList::DeletePressed, this, guarded(&TForm1::Button1Click));
    connect(m_ui->ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        RunHandler(m_dialogs, this, [&] { ListBox1Activated(item); });
    });
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, [this] {
        if (m_ui->ListBox1->count() > 0)
            ShowTotals();
    });
    // Handled once the drop is over: the file manager is not kept waiting
    // while an error box is open.
    connect(
        m_ui->ListBox1, &PackList::FilesDropped, this,
        [this](const QList<QUrl>& urls) {
            RunHandler(m_dialogs, this, [&] { ListBox1DragDrop(urls); });
        },
        Qt::QueuedConnection);

    // A failure is shown and the window opens all the same.
    RunHandler(m_dialogs, this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    m_stopHashing.request_stop();
    // No job may read a pack once the window is gone.
    for (HashJob& job : m_hashJobs)
        job.Watcher.waitForFinished();
}

void TForm1::ApplyLook()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(InsideSize(478, 330));
    move(389, 265);
    setFont(FormFont());

    // Blue text on the button face; the group boxes and "Save: " in the
    // window-text colour; "About..." on the window colour.
    const QPalette system = QApplication::palette();
    QPalette form = system;
    form.setColor(QPalette::Window, system.color(QPalette::Button));
    // Disabled controls keep the system's grey.
    const auto setText = [](QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, colour);
    };
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        setText(form, role, FormTextColour);
    setPalette(form);
    for (QWidget* plain :
         {static_cast<QWidget*>(m_ui->Label1), static_cast<QWidget*>(m_ui->GroupBox1)}) {
        QPalette palette = form;
        setText(palette, QPalette::WindowText, system.color(QPalette::WindowText));
        plain->setPalette(palette);
    }
    QPalette link = form;
    link.setColor(QPalette::Window, system.color(QPalette::Base));
    m_ui->Label2->setPalette(link);

    // "About..." keeps its right edge when its text is wider than the window
    // was drawn for, so that it stays inside the window.
    QLabel* about = m_ui->Label2;
    const int aboutRight = about->x() + about->width();
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    if (about->x() + about->width() > width())
        about->move(aboutRight - about->width(), about->y());
    for (const auto& [caption, value] : LevelLabels(*m_ui))
        PlaceAfter(caption, value);
    // "Leave out repeats" keeps clear of a longer "Save: " before it.
    QCheckBox* repeats = m_ui->CheckBox1;
    repeats->resize(repeats->sizeHint().width(), repeats->height());
    repeats->move(std::max(repeats->x(), m_ui->Label1->x() + m_ui->Label1->width() + 8),
                  repeats->y());
    PlaceAfter(m_ui->Label6, m_ui->Label8);
    PlaceAfter(m_ui->Label7, m_ui->Label9);
}

std::vector<std::string> TForm1::ListedPacks() const
{
    std::vector<std::string> packs;
    for (int row = 0; row < m_ui->ListBox1->count(); ++row)
        packs.push_back(m_ui->ListBox1->item(row)->data(PathRole).toByteArray().toStdString());
    return packs;
}

void TForm1::FormCreate()
{
    PrepareWorkFolders(m_folders);
}

void TForm1::Button2Click()
{
    const QStringList paths = m_dialogs.OpenFileNames(this, DialogFolder(), PackFilter());
    if (paths.isEmpty())
        return;
    m_dialogFolder = FolderOf(paths.constFirst());
    AddPacks(paths);
}

void TForm1::ListBox1DragDrop(const QList<QUrl>& urls)
{
    AddFilesAndFolders(urls, true);
}

void TForm1::OpenPacks(const QStringList& paths)
{
    QList<QUrl> urls;
    // Listed by full path, as the file dialog names them.
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A file named on purpose is read whatever its name, as Add reads it.
    AddFilesAndFolders(urls, false);
}

void TForm1::AddFilesAndFolders(const QList<QUrl>& urls, bool onlyPackNames)
{
    QStringList packs;
    QStringList ignored;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            ignored << url.toDisplayString();
            continue;
        }
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            const QStringList inside = PacksInFolder(path);
            if (inside.isEmpty())
                ignored << QDir::toNativeSeparators(path);
            packs << inside;
        } else if (!onlyPackNames || IsPackName(path)) {
            packs << path;
        } else {
            ignored << QDir::toNativeSeparators(path);
        }
    }
    AddPacks(packs);
    if (!ignored.isEmpty())
        m_dialogs.ShowNotice(this,
                             tr("Only packs (*.lvk) and folders that hold them can be added."),
                             tr("Not added:\n") + ignored.join(u'\n'));
}

void TForm1::AddPacks(const QStringList& paths)
{
    for (const QString& path : paths)
        RunHandler(m_dialogs, this, [&] { AddPack(path); });
}

void TForm1::AddPack(const QString& path)
{
    // Read before listing: a pack that cannot be read is never listed
    // uncounted.
    auto listed = std::make_shared<ListedPack>();
    listed->ShownPath = path;
    listed->Tracks = ReadPackTracks(PathBytes(path));
    listed->Keep = KeepAll(listed->Tracks.Header);

    m_state.AddCounts(listed->Tracks.Header.Counts);
    auto item = std::make_unique<QListWidgetItem>(path);
    item->setData(PathRole, QByteArray::fromStdString(listed->Tracks.Path));
    item->setData(CountsRole, QVariant::fromValue(listed->Tracks.Header.Counts));
    item->setData(ListedRole, QVariant::fromValue(listed));
    item->setToolTip(PackToolTip(listed->Tracks.Header.Counts, listed->Tracks.FileSize));
    item->setSizeHint(QSize(m_ui->ListBox1->fontMetrics().horizontalAdvance(path) + 6, ItemHeight));
    m_ui->ListBox1->addItem(item.release());
    StartHashing(listed);
    ShowTotals();
    m_ui->Button3->setEnabled(true);
}

void TForm1::StartHashing(const std::shared_ptr<ListedPack>& listed)
{
    ++m_hashing;
    // A failure leaves the pack unhashed: its repeats are then not counted
    // in the totals, while the merge still finds them itself.
    m_hashJobs.remove_if([](const HashJob& job) { return job.Done; });
    HashJob& job = m_hashJobs.emplace_back();
    connect(&job.Watcher, &QFutureWatcherBase::finished, this,
            [this, &job, weak = std::weak_ptr(listed), stamp = listed->Tracks.Stamp] {
                job.Done = true;
                --m_hashing;
                std::optional<BlockHashes> hashes = job.Watcher.result();
                const std::shared_ptr<ListedPack> alive = weak.lock();
                // A pack deleted from the list, or read again since, has no use for them.
                if (!alive || !hashes || alive->Tracks.Stamp != stamp || alive->Hashes)
                    return;
                alive->Hashes = std::move(hashes);
                if (m_ui->CheckBox1->isChecked())
                    ShowTotals();
            });
    job.Watcher.setFuture(QtConcurrent::run(
        [path = listed->Tracks.Path, header = listed->Tracks.Header, stamp = listed->Tracks.Stamp,
         stop = m_stopHashing.get_token()]() -> std::optional<BlockHashes> {
            try {
                return HashBlocks(path, header, stamp, stop);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }));
}

void TForm1::ListBox1Activated(QListWidgetItem* item)
{
    const std::shared_ptr<ListedPack> listed = ListedOf(item);
    // Read when the window opens: an unreadable pack gets the error box, and
    // no window.
    PackTracks tracks = ReadPackTracks(listed->Tracks.Path);
    if (tracks.Stamp != listed->Tracks.Stamp)
        Refresh(item, std::move(tracks));
    const TrackRepeats repeats =
        listed->Hashes ? RepeatsWithin(listed->Tracks, *listed->Hashes) : TrackRepeats();
    TracksWindow window(QFileInfo(listed->ShownPath).fileName(), listed->Tracks, listed->Keep,
                        repeats, this);
    if (window.exec() == QDialog::Accepted)
        ApplyChoice(item, window.Keep());
}

void TForm1::Refresh(QListWidgetItem* item, PackTracks tracks)
{
    const std::shared_ptr<ListedPack> listed = ListedOf(item);
    TrackKeep keep = KeepFits(listed->Keep, tracks.Header) ? listed->Keep : KeepAll(tracks.Header);
    listed->Tracks = std::move(tracks);
    listed->Hashes.reset();
    ApplyChoice(item, std::move(keep));
    StartHashing(listed);
}

void TForm1::ApplyChoice(QListWidgetItem* item, TrackKeep keep)
{
    const std::shared_ptr<ListedPack> listed = ListedOf(item);
    listed->Keep = std::move(keep);
    m_state.RemoveCounts(item->data(CountsRole).value<LevelCounts>());
    const LevelCounts counts = KeptCounts(*listed);
    m_state.AddCounts(counts);
    item->setData(CountsRole, QVariant::fromValue(counts));

    const size_t leftOut = LeftOutTotal(listed->Keep);
    const QString text =
        leftOut == 0 ? listed->ShownPath
                     : listed->ShownPath + u' ' +
                           tr("(%n left out)", nullptr, static_cast<int>(leftOut % 1000000));
    item->setText(text);
    item->setSizeHint(QSize(m_ui->ListBox1->fontMetrics().horizontalAdvance(text) + 6, ItemHeight));
    if (leftOut == 0) {
        item->setToolTip(PackToolTip(listed->Tracks.Header.Counts, listed->Tracks.FileSize));
    } else {
        QStringList lines;
        for (TrackLevel level : TrackLevels)
            lines << LevelCaptionText(level) + tr("%1 of %2")
                                                   .arg(TracksOf(counts[LevelIndex(level)]))
                                                   .arg(listed->Tracks.Header.EntryCount(level));
        lines << QCoreApplication::translate("PackInfo", "Size: ") +
                     SizeText(listed->Tracks.FileSize);
        item->setToolTip(lines.join(u'\n'));
    }
    ShowTotals();
}

void TForm1::Button1Click()
{
    const QList<QListWidgetItem*> selected = m_ui->ListBox1->selectedItems();
    for (QListWidgetItem* item : selected) {
        // The counts it added, not the file's: the file may have changed or
        // gone since.
        m_state.RemoveCounts(item->data(CountsRole).value<LevelCounts>());
        const std::unique_ptr<QListWidgetItem> removed(
            m_ui->ListBox1->takeItem(m_ui->ListBox1->row(item)));
    }
    if (!selected.isEmpty())
        ShowTotals();
    if (m_ui->ListBox1->count() == 0)
        m_ui->Button3->setEnabled(false);
}

void TForm1::Button3Click()
{
    const QString chosen = m_dialogs.SaveFileName(this, DialogFolder(), PackFilter());
    if (chosen.isEmpty())
        return;
    m_dialogFolder = FolderOf(chosen);
    m_state.OutputPath = PathBytes(WithLvkExtension(chosen));
    if (!ChoicesFit())
        return;
    emit saveRequested(ListedPacks(), m_state.OutputPath, Choice());
}

bool TForm1::ChoicesFit()
{
    for (int row = 0; row < m_ui->ListBox1->count(); ++row) {
        const std::shared_ptr<ListedPack> listed = ListedOf(m_ui->ListBox1->item(row));
        if (LeftOutTotal(listed->Keep) == 0)
            continue;
        // A pack that changed is read again: its choice still holds if its
        // levels hold as many tracks as they did.
        if (InputFile(listed->Tracks.Path).Stamp() == listed->Tracks.Stamp)
            continue;
        if (KeepFits(listed->Keep, ReadPackHeader(listed->Tracks.Path)))
            continue;
        m_dialogs.ShowError(this,
                            tr("The pack has changed since its tracks were chosen. Choose them "
                               "again before saving."),
                            QDir::toNativeSeparators(listed->ShownPath));
        return false;
    }
    return true;
}

TrackChoice TForm1::Choice() const
{
    TrackChoice choice;
    choice.LeaveOutRepeats = m_ui->CheckBox1->isChecked();
    auto keep = std::make_shared<std::vector<TrackKeep>>();
    bool leftOut = false;
    for (int row = 0; row < m_ui->ListBox1->count(); ++row) {
        const std::shared_ptr<ListedPack> listed = ListedOf(m_ui->ListBox1->item(row));
        keep->push_back(listed->Keep);
        leftOut = leftOut || LeftOutTotal(listed->Keep) > 0;
    }
    // Nothing left out is no filter at all, as for a merge without rules.
    if (leftOut)
        choice.Keep = [keep = std::shared_ptr<const std::vector<TrackKeep>>(std::move(keep))](
                          size_t pack, TrackLevel level, size_t index) {
            if (pack >= keep->size())
                return true;
            const std::vector<bool>& kept = (*keep)[pack][LevelIndex(level)];
            return index >= kept.size() || kept[index];
        };
    return choice;
}

PerLevel<int64_t> TForm1::RepeatCounts() const
{
    PerLevel<int64_t> repeats{};
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        std::set<std::tuple<std::string_view, int64_t, uint64_t>> seen;
        for (int row = 0; row < m_ui->ListBox1->count(); ++row) {
            const std::shared_ptr<ListedPack> listed = ListedOf(m_ui->ListBox1->item(row));
            if (!listed->Hashes)
                continue;
            const PackTracks& tracks = listed->Tracks;
            for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i)
                if (listed->Keep[l][i] && !seen.emplace(tracks.Header.Entry(level, i).Name,
                                                        tracks.Sizes[l][i], (*listed->Hashes)[l][i])
                                               .second)
                    ++repeats[l];
        }
    }
    return repeats;
}

void TForm1::Label2Click()
{
    emit aboutRequested();
}

void TForm1::ShowTotals()
{
    // Every repeat is also counted in the sums, as one of the kept tracks.
    const PerLevel<int64_t> repeats =
        m_ui->CheckBox1->isChecked() ? RepeatCounts() : PerLevel<int64_t>{};
    int64_t allRepeats = 0;
    for (TrackLevel level : TrackLevels) {
        const int64_t repeated = repeats[LevelIndex(level)];
        allRepeats += repeated;
        SetNumber(LevelLabels(*m_ui)[LevelIndex(level)].second, m_state.Total(level) - repeated);
    }
    SetNumber(m_ui->Label8, m_state.TrackTotal() - allRepeats);
    SetNumber(m_ui->Label9, m_ui->ListBox1->count());
}

QString TForm1::PackFilter()
{
    return tr("Lvk files (*.lvk)");
}

QString TForm1::DialogFolder() const
{
    return m_dialogFolder.isEmpty() ? QDir::currentPath() : m_dialogFolder;
}

} // namespace trackmint
