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
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <optional>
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

// A listed item: it shows its pack and answers PathRole and CountsRole from
// state, where the pack lives; it keeps only which pack it shows.
class ListedItem : public QListWidgetItem
{
public:
    ListedItem(const CollectionState& state, PackId pack) : m_state(state), m_pack(pack) {}

    PackId Pack() const { return m_pack; }

    QVariant data(int role) const override
    {
        if (role != TForm1::PathRole && role != TForm1::CountsRole)
            return QListWidgetItem::data(role);
        const std::optional<size_t> pack = m_state.IndexOf(m_pack);
        if (!pack)
            return {};
        if (role == TForm1::PathRole)
            return QByteArray::fromStdString(m_state.Pack(*pack).Tracks.Path);
        return QVariant::fromValue(m_state.KeptCounts(*pack));
    }

private:
    const CollectionState& m_state;
    PackId m_pack;
};

const ListedItem& ItemOf(const QListWidgetItem* item)
{
    return static_cast<const ListedItem&>(*item);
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
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded(&TForm1::Label2Click));
    connect(m_ui->ListBox1, &PackList::DeletePressed, this, guarded(&TForm1::Button1Click));
    connect(m_ui->ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        RunHandler(m_dialogs, this, [&] { ListBox1Activated(item); });
    });
    m_ui->CheckBox1->setChecked(m_state.LeaveOutRepeats());
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        m_state.SetLeaveOutRepeats(checked);
        if (m_ui->ListBox1->count() > 0)
            ShowTotals();
    });
    connect(m_ui->ListBox1, &PackList::Reordered, this, &TForm1::FollowListOrder);
    m_ui->ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->ListBox1->setIconSize(QSize(ItemHeight - 2, ItemHeight - 2));
    connect(m_ui->ListBox1, &QWidget::customContextMenuRequested, this, &TForm1::ShowListMenu);
    // First in the tab order, the list has the focus at start.
    m_ui->ListBox1->setFocus();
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
    return m_state.Paths();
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
    // What cannot be added is told once, for all of them.
    QStringList failed;
    std::optional<IoError> only;
    for (const QString& path : paths) {
        try {
            AddPack(path);
        } catch (const IoError& error) {
            failed << QDir::toNativeSeparators(path) + QStringLiteral(": ") + IoErrorText(error);
            only = error;
        } catch (const std::exception& error) {
            failed << QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                          QString::fromLocal8Bit(error.what());
            only.reset();
        }
    }
    if (failed.size() == 1 && only)
        ShowIoError(m_dialogs, this, *only);
    else if (failed.size() == 1)
        m_dialogs.ShowError(this, failed.constFirst(), QString());
    else if (!failed.isEmpty())
        m_dialogs.ShowError(
            this, tr("%n packs could not be added.", nullptr, static_cast<int>(failed.size())),
            failed.join(u'\n'));
}

void TForm1::AddPack(const QString& path)
{
    // Read before listing: a pack that cannot be read is never listed
    // uncounted.
    const PackId pack = m_state.Add(PathBytes(path), path.toUtf8().toStdString()).Id;
    auto item = std::make_unique<ListedItem>(m_state, pack);
    ShowPack(item.get());
    m_ui->ListBox1->addItem(item.release());
    StartHashing();
    ShowTotals();
    m_ui->Button3->setEnabled(true);
}

void TForm1::StartHashing()
{
    m_hashJobs.remove_if([](const HashJob& job) { return job.Done; });
    for (HashRequest& request : m_state.TakeHashRequests()) {
        HashJob& job = m_hashJobs.emplace_back();
        // A pack deleted from the list, or read again since, has no use for
        // the hashes: state drops them. A failure leaves the pack unhashed:
        // its repeats are then not counted in the totals, while the merge
        // still finds them itself.
        connect(&job.Watcher, &QFutureWatcherBase::finished, this,
                [this, &job, pack = request.Pack, stamp = request.Stamp] {
                    job.Done = true;
                    if (m_state.TakeHashes(pack, stamp, job.Watcher.result()) &&
                        m_state.LeaveOutRepeats())
                        ShowTotals();
                });
        job.Watcher.setFuture(
            QtConcurrent::run([request = std::move(request),
                               stop = m_stopHashing.get_token()]() -> std::optional<BlockHashes> {
                try {
                    return HashBlocks(request.Path, request.Header, request.Stamp, stop);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }));
    }
}

size_t TForm1::PackOf(const QListWidgetItem* item) const
{
    return m_state.IndexOf(ItemOf(item).Pack()).value();
}

void TForm1::FollowListOrder()
{
    for (int row = 0; row < m_ui->ListBox1->count(); ++row) {
        const size_t at = PackOf(m_ui->ListBox1->item(row));
        if (at != static_cast<size_t>(row))
            m_state.Move(at, static_cast<size_t>(row));
    }
}

void TForm1::ListBox1Activated(QListWidgetItem* item)
{
    const PackId pack = ItemOf(item).Pack();
    // Read when the window opens: an unreadable pack gets the error box, and
    // no window.
    if (m_state.Refresh(PackOf(item))) {
        ShowPack(item);
        ShowTotals();
        StartHashing();
    }
    // The window keeps its own copy: state may take hashes while it is open.
    const size_t at = PackOf(item);
    const ListedPack& listed = m_state.Pack(at);
    const PackTracks tracks = listed.Tracks;
    TracksShown shown;
    shown.FileName = QFileInfo(QString::fromUtf8(listed.ShownPath)).fileName();
    shown.Keep = listed.Keep;
    shown.Repeats = m_state.RepeatsAcross(at);
    shown.Pack = at;
    for (size_t p = 0; p < m_state.Count(); ++p)
        shown.PackNames.push_back(
            QFileInfo(QString::fromUtf8(m_state.Pack(p).ShownPath)).fileName());
    shown.LeaveOutRepeats = m_state.LeaveOutRepeats();
    shown.NamesIn = listed.NamesIn;
    TracksWindow window(tracks, shown, this);
    const bool accepted = window.exec() == QDialog::Accepted;
    // The list cannot change while the window is open, but hashes may come.
    const std::optional<size_t> now = m_state.IndexOf(pack);
    if (!now)
        return;
    m_state.SetNamesIn(*now, window.NamesIn());
    if (accepted && m_state.SetChoice(*now, window.Keep())) {
        ShowPack(item);
        ShowTotals();
    }
}

void TForm1::ShowPack(QListWidgetItem* item)
{
    const size_t pack = PackOf(item);
    const ListedPack& listed = m_state.Pack(pack);
    const QString shownPath = QString::fromUtf8(listed.ShownPath);
    const size_t leftOut = m_state.LeftOut(pack);
    const QString text =
        leftOut == 0
            ? shownPath
            : shownPath + u' ' + tr("(%n left out)", nullptr, static_cast<int>(leftOut % 1000000));
    item->setText(text);
    const bool damaged = !listed.Problems().empty();
    item->setIcon(damaged ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    const int iconWidth = damaged ? m_ui->ListBox1->iconSize().width() + 4 : 0;
    item->setSizeHint(
        QSize(m_ui->ListBox1->fontMetrics().horizontalAdvance(text) + 6 + iconWidth, ItemHeight));
    // The list is narrow: the tool tip starts with the whole path.
    QStringList lines{QDir::toNativeSeparators(QFileInfo(shownPath).absoluteFilePath())};
    if (leftOut == 0) {
        lines << PackToolTip(listed.Tracks.Header.Counts, listed.Tracks.FileSize);
    } else {
        const LevelCounts counts = m_state.KeptCounts(pack);
        for (TrackLevel level : TrackLevels)
            lines << LevelCaptionText(level) + tr("%1 of %2")
                                                   .arg(TracksOf(counts[LevelIndex(level)]))
                                                   .arg(listed.Tracks.Header.EntryCount(level));
        lines << QCoreApplication::translate("PackInfo", "Size: ") +
                     SizeText(listed.Tracks.FileSize);
    }
    for (const PackProblem& problem : listed.Problems())
        lines << tr("Damaged: %1").arg(ProblemText(problem));
    item->setToolTip(lines.join(u'\n'));
}

void TForm1::ShowListMenu(const QPoint& at)
{
    PackList* list = m_ui->ListBox1;
    QListWidgetItem* current = list->itemAt(at);
    if (current != nullptr && !current->isSelected())
        list->setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
    const bool selected = !list->selectedItems().isEmpty();
    QMenu menu(this);
    // The keys are shown, as in a menu bar; the list itself handles them.
    const auto add = [&](const QString& text, const QKeySequence& keys, const char* name,
                         const std::function<void()>& act) {
        QAction* action = menu.addAction(text + u'\t' + keys.toString(QKeySequence::NativeText));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(selected);
        connect(action, &QAction::triggered, this,
                [this, act] { RunHandler(m_dialogs, this, act); });
    };
    add(tr("Tracks..."), QKeySequence(Qt::Key_Enter), "Tracks", [this, list] {
        QListWidgetItem* item = list->currentItem();
        if (item == nullptr || !item->isSelected())
            item = list->selectedItems().value(0);
        if (item != nullptr)
            ListBox1Activated(item);
    });
    add(tr("Move up"), QKeySequence(Qt::CTRL | Qt::Key_Up), "MoveUp",
        [list] { list->MoveSelection(-1); });
    add(tr("Move down"), QKeySequence(Qt::CTRL | Qt::Key_Down), "MoveDown",
        [list] { list->MoveSelection(1); });
    menu.addSeparator();
    add(tr("Delete"), QKeySequence(Qt::Key_Delete), "Delete", [this] { Button1Click(); });
    emit listMenuShown(&menu);
    menu.exec(list->viewport()->mapToGlobal(at));
}

void TForm1::Button1Click()
{
    const QList<QListWidgetItem*> selected = m_ui->ListBox1->selectedItems();
    for (QListWidgetItem* item : selected) {
        // What it adds goes with it, whatever its file holds now.
        m_state.Remove(PackOf(item));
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
    const std::optional<size_t> unfit = m_state.UnfitChoice();
    if (!unfit)
        return true;
    m_dialogs.ShowError(
        this,
        tr("The pack has changed since its tracks were chosen. Choose them "
           "again before saving."),
        QDir::toNativeSeparators(QString::fromUtf8(m_state.Pack(*unfit).ShownPath)));
    return false;
}

TrackChoice TForm1::Choice() const
{
    return m_state.Choice();
}

void TForm1::Label2Click()
{
    emit aboutRequested();
}

void TForm1::ShowTotals()
{
    const ShownTotals totals = m_state.Totals();
    for (TrackLevel level : TrackLevels)
        SetNumber(LevelLabels(*m_ui)[LevelIndex(level)].second, totals.Levels[LevelIndex(level)]);
    SetNumber(m_ui->Label8, totals.Tracks);
    SetNumber(m_ui->Label9, totals.Files);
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
