/*
 * The main window lists the packs of a CollectionState through m_view. It adds, opens, moves,
 * deletes and merges packs, and it opens the Tracks and Arrange windows. Packs are read on the
 * view's worker and block hashes are made on HashWorkers; both report from their own threads
 * through queued invocations, so TakeRead and TakeHashes run on the window's thread. ListedItem
 * rows look up their pack by id on each query, so they follow moves. An action asked for while
 * packs are still being read is deferred through m_view.Defer and run again from TakeRead once it
 * falls due. Nearly every user handler runs under RunHandler with m_dialogs.
 */
#include "ui/Unit1.h"

#include "format/PackHeader.h"
#include "state/CollectionState.h"
#include "ui/ArrangeWindow.h"
#include "ui/CommandLineWindow.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/PackList.h"
#include "ui/PackPaths.h"
#include "ui/TracksWindow.h"
#include "ui/ViewTexts.h"
#include "ui_Unit1.h"
#include "view/JobView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QMenu>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace trackmint {

namespace {

// The height in pixels of each list item; list icons are 2 pixels smaller each way.
constexpr int ItemHeight = 13;
constexpr QColor FormTextColour{0, 0, 255};

// Caption and value label of each level.
PerLevel<std::pair<QLabel*, QLabel*>> LevelLabels(Ui::TForm1& ui)
{
    // Listed in the order of the level indexes used by PerLevel.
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
    // The value moves right only when the caption's right edge passes it; it never moves left.
    const int left = std::max(value->x(), caption->x() + caption->width());
    value->move(left, value->y());
}

// A listed item: it answers PathRole and CountsRole from state, for the
// pack it shows.
class ListedItem : public QListWidgetItem
{
public:
    // Holds state by reference, so state must outlive every item.
    explicit ListedItem(const CollectionState& state) : m_state(state) {}

    void Show(PackId pack) { m_pack = pack; }

    QVariant data(int role) const override
    {
        // All other roles keep the ordinary item data.
        if (role != TForm1::PathRole && role != TForm1::CountsRole)
            return QListWidgetItem::data(role);
        // The pack is found by its id on every call, so the item answers for its pack wherever the
        // pack now stands; once the pack is gone it returns an empty QVariant.
        const std::optional<size_t> pack = m_state.IndexOf(m_pack);
        if (!pack)
            return {};
        if (role == TForm1::PathRole)
            return QByteArray::fromStdString(m_state.Pack(*pack).Tracks->Path);
        return QVariant::fromValue(m_state.KeptCounts(*pack));
    }

private:
    const CollectionState& m_state;
    PackId m_pack = 0;
};

QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList shown;
    for (const std::string& line : lines)
        shown << Shown(line);
    return shown;
}

} // namespace

TForm1::TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>()), m_view(state, QtTexts()),
      m_folders(std::move(folders)), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    for (TrackLevel level : TrackLevels)
        LevelLabels(*m_ui)[LevelIndex(level)].first->setText(
            Shown(LevelCaptionText(QtTexts(), level)));
    ApplyLook();

    // Hashes come on the workers' threads; the window takes them on its own.
    m_hashing = std::make_unique<HashWorkers>(
        [this](PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes) {
            // Each pack's hashes are moved into the queued call and reach the view on the window's
            // thread.
            QMetaObject::invokeMethod(
                this,
                [this, pack, stamp, hashes = std::move(hashes)]() mutable {
                    // Nothing more happens when the view does not take the hashes, or when a
                    // totals refresh is already queued.
                    if (!m_view.TakeHashes(pack, stamp, std::move(hashes)) || m_totalsDue)
                        return;
                    // Hashes of many packs in a row are shown once.
                    m_totalsDue = true;
                    // The refresh is queued behind the hash reports that are already waiting. If
                    // three packs' hashes are queued, the first sets the flag, the other two
                    // return early, and ShowTotals runs once.
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_totalsDue = false;
                            ShowTotals();
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });

    // Packs are read on the view's worker, and listed on this thread.
    m_view.StartReading([this] {
        QMetaObject::invokeMethod(
            this, [this] { RunHandler(m_dialogs, this, [this] { TakeRead(); }); },
            Qt::QueuedConnection);
    });

    // Wraps a member handler so that it runs under RunHandler with m_dialogs.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunHandler(m_dialogs, this, [&] { (this->*handler)(); }); };
    };
    connect(m_ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(m_ui->Label2, &ClickLabel::Clicked, this, guarded(&TForm1::Label2Click));
    // The help key and Ctrl+S and Ctrl+O are window-wide shortcuts, with the same guard as the
    // buttons.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded(&TForm1::Label2Click));
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            guarded(&TForm1::SaveListClick));
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            guarded(&TForm1::OpenListClick));
    // "Arrange..." left of "About...", in its look.
    auto* arrange = new ClickLabel(tr("Arrange..."), this);
    arrange->setObjectName(QStringLiteral("Arrange"));
    arrange->setCursor(Qt::PointingHandCursor);
    arrange->setAutoFillBackground(true);
    arrange->setPalette(m_ui->Label2->palette());
    arrange->setFont(m_ui->Label2->font());
    arrange->adjustSize();
    // Placed 12 pixels left of "About..." on the same line.
    arrange->move(m_ui->Label2->x() - arrange->width() - 12, m_ui->Label2->y());
    connect(arrange, &ClickLabel::Clicked, this, guarded(&TForm1::ArrangeClick));
    // "Reading packs..." below the list, clear of "Arrange...".
    m_reading = new QLabel(this);
    m_reading->setObjectName(QStringLiteral("Reading"));
    // The label runs from the list's left edge to 12 pixels before "Arrange...".
    m_reading->setGeometry(m_ui->ListBox1->x(), m_ui->Label2->y(),
                           arrange->x() - 12 - m_ui->ListBox1->x(), m_ui->Label2->height());
    // The Delete key in the list deletes like Button1.
    connect(m_ui->ListBox1, &PackList::DeletePressed, this, guarded(&TForm1::Button1Click));
    connect(m_ui->ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        RunHandler(m_dialogs, this, [&] { ListBox1Activated(item); });
    });
    // The box starts from the state and, from here on, writes to it.
    m_ui->CheckBox1->setChecked(m_view.State().LeaveOutRepeats());
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        m_view.SetLeaveOutRepeats(checked);
        // Totals are redrawn only when there are rows to count.
        if (m_view.RowCount() > 0)
            ShowTotals();
    });
    connect(m_ui->ListBox1, &PackList::MoveRequested, this, &TForm1::MoveSelection);
    connect(m_ui->ListBox1, &PackList::DropRequested, this, &TForm1::DropSelection);
    m_ui->ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Icons are square and fit inside ItemHeight.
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
    // No worker may read a pack, or report, once the window is gone.
    m_view.StopReading();
    // The view stops reading before the hashing workers are destroyed.
    m_hashing.reset();
}

void TForm1::ApplyLook()
{
    // A titled window with minimize and close buttons but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The window has a fixed inner size and a fixed starting position.
    setFixedSize(InsideSize(478, 330));
    move(389, 265);
    setFont(FormFont());

    // Blue text on the button face; the group boxes and "Save: " in the
    // window-text colour; "About..." on the window colour.
    const QPalette system = QApplication::palette();
    QPalette form = system;
    // The window background takes the system's button colour.
    form.setColor(QPalette::Window, system.color(QPalette::Button));
    // Disabled controls keep the system's grey.
    const auto setText = [](QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
        // Only the Active and Inactive groups are set; the Disabled group keeps the system colour.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, colour);
    };
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        setText(form, role, FormTextColour);
    setPalette(form);
    // Label1 and GroupBox1 keep the system's window-text colour on the form's background.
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
    // The right edge is taken before every label is resized to fit its text.
    const int aboutRight = about->x() + about->width();
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    // For example, at x 420 a label that grows to 60 pixels ends at 480, past a 478-pixel window,
    // so it moves to 410 and keeps its old right edge.
    if (about->x() + about->width() > width())
        about->move(aboutRight - about->width(), about->y());
    for (const auto& [caption, value] : LevelLabels(*m_ui))
        PlaceAfter(caption, value);
    // "Leave out repeats" keeps clear of a longer "Save: " before it.
    QCheckBox* repeats = m_ui->CheckBox1;
    // The check box is made as wide as its text needs, and it moves right to stay 8 pixels clear
    // of Label1.
    repeats->resize(repeats->sizeHint().width(), repeats->height());
    repeats->move(std::max(repeats->x(), m_ui->Label1->x() + m_ui->Label1->width() + 8),
                  repeats->y());
    PlaceAfter(m_ui->Label6, m_ui->Label8);
    PlaceAfter(m_ui->Label7, m_ui->Label9);
}

std::vector<std::string> TForm1::ListedPacks() const
{
    return m_view.State().Paths();
}

void TForm1::FormCreate()
{
    PrepareWorkFolders(m_folders);
}

void TForm1::Button2Click()
{
    // An empty list means the dialog was cancelled.
    const QStringList paths = m_dialogs.OpenFileNames(this, DialogFolder(), PackFilter());
    if (paths.isEmpty())
        return;
    // The next dialog starts in the folder of the first chosen file.
    m_dialogFolder = FolderOf(paths.constFirst());
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(PathBytes(path));
    Add(files, AddFrom::Chosen);
}

void TForm1::ListBox1DragDrop(const QList<QUrl>& urls)
{
    std::vector<std::string> paths;
    std::vector<std::string> ignored;
    // Only local files are read; every other URL is passed on as UTF-8 display text in ignored,
    // for Add to report.
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.push_back(PathBytes(url.toLocalFile()));
        else
            ignored.push_back(url.toDisplayString().toUtf8().toStdString());
    }
    OpenOrAdd(paths, AddFrom::Dropped, ignored);
}

void TForm1::OpenPacks(const QStringList& paths)
{
    std::vector<std::string> bytes;
    // Listed by full path, as the file dialog names them.
    for (const QString& path : paths)
        bytes.push_back(PathBytes(QFileInfo(path).absoluteFilePath()));
    OpenPackPaths(bytes);
}

void TForm1::OpenPackPaths(const std::vector<std::string>& paths)
{
    // A file named on purpose is read whatever its name, as Add reads it.
    OpenOrAdd(paths, AddFrom::Named);
}

void TForm1::OpenOrAdd(const std::vector<std::string>& paths, AddFrom from,
                       const std::vector<std::string>& ignored)
{
    std::vector<std::string> packs;
    std::optional<std::string> job;
    // Only the first job name opens as a job; with two job files dropped, the second is passed on
    // with the packs.
    for (const std::string& path : paths) {
        if (!job && IsJobName(path))
            job = path;
        else
            packs.push_back(path);
    }
    // The job is opened before the packs are added.
    if (job)
        OpenJob(*job);
    // Add runs even with no packs when some URLs were ignored, so that the ignored ones still
    // reach it.
    if (!packs.empty() || !ignored.empty())
        Add(packs, from, ignored);
}

void TForm1::SaveListClick()
{
    // When Defer returns true the save waits for reading and runs again from TakeRead; an empty
    // list has nothing to save.
    if (m_view.Defer(ListAction::SaveList) || m_view.RowCount() == 0)
        return;
    const QString chosen =
        m_dialogs.SaveFileName(this, DialogFolder(), JobFilter(), Shown(std::string(JobSuffix)));
    if (chosen.isEmpty())
        return;
    m_dialogFolder = FolderOf(chosen);
    // The job suffix is added to the chosen name if needed.
    SaveListJob(m_view, WithJobSuffix(PathBytes(chosen)));
}

void TForm1::OpenListClick()
{
    const QStringList paths = m_dialogs.OpenFileNames(this, DialogFolder(), JobFilter());
    if (paths.isEmpty())
        return;
    m_dialogFolder = FolderOf(paths.constFirst());
    OpenJob(PathBytes(paths.constFirst()));
}

void TForm1::OpenJob(const std::string& path)
{
    // The job is read on the worker, and the reading label updates at once.
    m_view.OpenJobLater(path);
    ShowReading();
}

void TForm1::ShowCommandLineClick()
{
    // Deferred like SaveListClick, and nothing is shown for an empty list.
    if (m_view.Defer(ListAction::CommandLine) || m_view.RowCount() == 0)
        return;
    // The window runs modally on the stack and is gone when exec returns.
    CommandLineWindow window(CommandLineOf(m_view, NativeShell()), this);
    window.exec();
}

void TForm1::Add(const std::vector<std::string>& paths, AddFrom from,
                 const std::vector<std::string>& ignored)
{
    m_view.AddLater(paths, from, ignored);
    ShowReading();
}

void TForm1::TakeRead()
{
    const ReadProgress progress = m_view.TakeRead();
    // A relisting rebuilds the whole list with nothing selected, and the repeats box is synced to
    // the state the job brought.
    if (progress.Relisted) {
        m_ui->CheckBox1->setChecked(m_view.State().LeaveOutRepeats());
        ShowList({}, std::nullopt);
    } else if (!progress.Rows.empty()) {
        // Otherwise only the new rows are filled in: with 5 items and 8 rows, items 5 to 7 are
        // made and set.
        ShowRows(static_cast<size_t>(m_ui->ListBox1->count()));
        // Laid out now: the list's own delayed layout would wait for the
        // reading to end, its timer behind the rows that keep coming.
        m_ui->ListBox1->doItemsLayout();
    }
    if (progress.Relisted || !progress.Rows.empty())
        ShowTotals();
    // Once the last pack is read, their blocks are hashed.
    StartHashing();
    ShowReading();
    // Messages are shown after the list and totals are drawn.
    for (const ViewMessage& message : progress.Messages)
        ShowMessage(message);
    if (!progress.Due)
        return;
    // The action that was deferred runs now; a Tracks request names the row it was asked for.
    switch (progress.Due->Action) {
    case ListAction::Browse:
        Button3Click();
        break;
    case ListAction::Tracks:
        ListBox1Activated(m_ui->ListBox1->item(static_cast<int>(progress.Due->Row)));
        break;
    case ListAction::Arrange:
        ArrangeClick();
        break;
    case ListAction::SaveList:
        SaveListClick();
        break;
    case ListAction::CommandLine:
        ShowCommandLineClick();
        break;
    }
}

void TForm1::ShowReading()
{
    m_reading->setText(Shown(m_view.ReadingText()));
}

void TForm1::ShowMessage(const ViewMessage& message)
{
    // Errors and notices take different dialogs.
    if (message.Type == ViewMessage::Kind::Error)
        m_dialogs.ShowError(this, Shown(message.Text), Shown(message.Detail));
    else
        m_dialogs.ShowNotice(this, Shown(message.Text), Shown(message.Detail));
}

void TForm1::StartHashing()
{
    m_hashing->Start(m_view.TakeHashRequests());
}

std::vector<size_t> TForm1::SelectedRows() const
{
    std::vector<size_t> rows;
    const PackList* list = m_ui->ListBox1;
    // Every item is checked, so the rows come out in ascending order.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.push_back(static_cast<size_t>(row));
    return rows;
}

std::optional<size_t> TForm1::CurrentRow() const
{
    const int row = m_ui->ListBox1->currentRow();
    if (row < 0)
        return std::nullopt;
    return static_cast<size_t>(row);
}

void TForm1::ShowList()
{
    ShowList(SelectedRows(), CurrentRow());
}

void TForm1::ShowRows(size_t first)
{
    PackList* list = m_ui->ListBox1;
    const auto rows = static_cast<int>(m_view.RowCount());
    // Surplus items are taken from the end and deleted through the unique_ptr.
    while (list->count() > rows) {
        const std::unique_ptr<QListWidgetItem> removed(list->takeItem(list->count() - 1));
    }
    // The list owns each new item once addItem takes it.
    while (list->count() < rows)
        list->addItem(std::make_unique<ListedItem>(m_view.State()).release());
    // Rows before first keep their items as they are; each later row is refreshed, including which
    // pack its item answers for.
    for (int at = static_cast<int>(first); at < rows; ++at) {
        const auto row = static_cast<size_t>(at);
        const PackRow shown = m_view.Row(row);
        auto* item = static_cast<ListedItem*>(list->item(at));
        item->Show(m_view.State().Pack(row).Id);
        const QString text = Shown(shown.Text);
        item->setText(text);
        QIcon icon;
        if (shown.Mark == PackMark::Damaged)
            icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        else if (shown.Mark == PackMark::Changed)
            icon = style()->standardIcon(QStyle::SP_BrowserReload);
        item->setIcon(icon);
        // An icon adds its width plus a 4-pixel gap to the size hint.
        const int iconWidth = icon.isNull() ? 0 : list->iconSize().width() + 4;
        // The width is the text's advance plus 6 pixels, plus any icon; the height is fixed at
        // ItemHeight.
        item->setSizeHint(
            QSize(list->fontMetrics().horizontalAdvance(text) + 6 + iconWidth, ItemHeight));
        item->setToolTip(Lines(shown.ToolTip).join(u'\n'));
    }
    // Browsing for the merge output needs at least one pack.
    m_ui->Button3->setEnabled(m_view.RowCount() > 0);
}

void TForm1::ShowList(const std::vector<size_t>& selected, std::optional<size_t> current)
{
    PackList* list = m_ui->ListBox1;
    ShowRows(0);
    QItemSelection selection;
    // Rows past the end are skipped.
    for (size_t row : selected)
        if (row < m_view.RowCount()) {
            const QModelIndex index = list->model()->index(static_cast<int>(row), 0);
            selection.select(index, index);
        }
    // The current item is set without touching the selection; the selection is then replaced as a
    // whole.
    if (current && *current < m_view.RowCount())
        list->selectionModel()->setCurrentIndex(list->model()->index(static_cast<int>(*current), 0),
                                                QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TForm1::MoveSelection(int step)
{
    // The current pack's id is taken before the move, so the current item follows its pack to its
    // new row.
    const std::optional<size_t> current = CurrentRow();
    const std::optional<PackId> currentPack =
        current ? std::optional(m_view.State().Pack(*current).Id) : std::nullopt;
    const std::vector<size_t> selection = m_view.Move(SelectedRows(), step);
    ShowList(selection, currentPack ? m_view.State().IndexOf(*currentPack) : std::nullopt);
    if (QListWidgetItem* item = m_ui->ListBox1->currentItem(); item != nullptr)
        m_ui->ListBox1->scrollToItem(item);
}

void TForm1::DropSelection(int before)
{
    const std::optional<size_t> current = CurrentRow();
    const std::optional<PackId> currentPack =
        current ? std::optional(m_view.State().Pack(*current).Id) : std::nullopt;
    // A negative drop position is clamped to 0, the top of the list.
    const std::vector<size_t> selection =
        m_view.Drop(SelectedRows(), static_cast<size_t>(std::max(before, 0)));
    ShowList(selection, currentPack ? m_view.State().IndexOf(*currentPack) : std::nullopt);
}

void TForm1::ListBox1Activated(QListWidgetItem* item)
{
    const auto row = static_cast<size_t>(m_ui->ListBox1->row(item));
    // While packs are still being read the request is deferred with its row.
    if (m_view.Defer(ListAction::Tracks, row))
        return;
    // Read when the window opens: an unreadable pack gets the error box, and
    // no window.
    if (m_view.ReadAgain(row)) {
        ShowList();
        ShowTotals();
        StartHashing();
    }
    // The id lets the pack be found again after the window closes.
    const PackId pack = m_view.State().Pack(row).Id;
    TracksView tracks(m_view.State(), row, QtTexts(), NamesRead::OnWorker);
    TracksWindow window(tracks, m_dialogs, this);
    const bool accepted = window.exec() == QDialog::Accepted;
    // The list cannot change while the window is open, but hashes may come.
    const std::optional<size_t> now = m_view.State().IndexOf(pack);
    // If the pack is no longer listed, the window's choice is dropped.
    if (!now)
        return;
    if (accepted) {
        // Ok keeps both the track choice and the page; Cancel keeps only the page.
        m_view.SetChoice(*now, tracks.Keep(), tracks.NamesIn());
        ShowList();
        ShowTotals();
    } else {
        m_view.State().SetNamesIn(*now, tracks.NamesIn());
    }
}

void TForm1::ShowListMenu(const QPoint& at)
{
    PackList* list = m_ui->ListBox1;
    QListWidgetItem* current = list->itemAt(at);
    // A right-click on an unselected item selects only that item.
    if (current != nullptr && !current->isSelected())
        list->setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
    // The selection actions are enabled only when something is selected.
    const bool selected = !list->selectedItems().isEmpty();
    QMenu menu(this);
    // The keys are shown, as in a menu bar; the list itself handles them.
    const auto add = [&](const QString& text, const QKeySequence& keys, const char* name,
                         const std::function<void()>& act) {
        // A tab separates the text from the native shortcut text.
        QAction* action = menu.addAction(text + u'\t' + keys.toString(QKeySequence::NativeText));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(selected);
        connect(action, &QAction::triggered, this,
                [this, act] { RunHandler(m_dialogs, this, act); });
    };
    // The current item is used when it is selected, otherwise the first selected item.
    add(tr("Tracks..."), QKeySequence(Qt::Key_Enter), "Tracks", [this, list] {
        QListWidgetItem* item = list->currentItem();
        if (item == nullptr || !item->isSelected())
            item = list->selectedItems().value(0);
        if (item != nullptr)
            ListBox1Activated(item);
    });
    add(tr("Move up"), QKeySequence(Qt::CTRL | Qt::Key_Up), "MoveUp",
        [this] { MoveSelection(-1); });
    add(tr("Move down"), QKeySequence(Qt::CTRL | Qt::Key_Down), "MoveDown",
        [this] { MoveSelection(1); });
    menu.addSeparator();
    add(tr("Delete"), QKeySequence(Qt::Key_Delete), "Delete", [this] { Button1Click(); });
    menu.addSeparator();
    QAction* arrange = menu.addAction(tr("Arrange..."));
    arrange->setObjectName(QStringLiteral("Arrange"));
    // Arrange needs rows, but no selection.
    arrange->setEnabled(m_view.RowCount() > 0);
    connect(arrange, &QAction::triggered, this,
            [this] { RunHandler(m_dialogs, this, [this] { ArrangeClick(); }); });
    menu.addSeparator();
    const auto addJob = [&](const Text& text, const QKeySequence& keys, const char* name,
                            bool enabled, void (TForm1::*handler)()) {
        // A job item's text is translated through QtTexts, and its shortcut follows a tab when it
        // has one.
        QString shown = Shown(QtTexts().Translate(text));
        if (!keys.isEmpty())
            shown += u'\t' + keys.toString(QKeySequence::NativeText);
        QAction* action = menu.addAction(shown);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, handler] {
            RunHandler(m_dialogs, this, [this, handler] { (this->*handler)(); });
        });
    };
    const bool listed = m_view.RowCount() > 0;
    addJob(Texts::SaveList, QKeySequence(Qt::CTRL | Qt::Key_S), "SaveList", listed,
           &TForm1::SaveListClick);
    addJob(Texts::OpenList, QKeySequence(Qt::CTRL | Qt::Key_O), "OpenList", true,
           &TForm1::OpenListClick);
    addJob(Texts::ShowCommandLine, {}, "ShowCommandLine", listed, &TForm1::ShowCommandLineClick);
    // Receivers get the menu before it opens, so they can change it.
    emit listMenuShown(&menu);
    // The menu opens at the click point, mapped from the viewport to the screen.
    menu.exec(list->viewport()->mapToGlobal(at));
}

void TForm1::Button1Click()
{
    const std::vector<size_t> selected = SelectedRows();
    // Nothing is deleted without a selection.
    if (selected.empty())
        return;
    // What a pack adds goes with it, whatever its file holds now.
    const std::optional<size_t> next = m_view.Delete(selected);
    // The row Delete returns becomes the only selected row and the current one; without it,
    // nothing is selected.
    ShowList(next ? std::vector<size_t>{*next} : std::vector<size_t>{}, next);
    ShowTotals();
}

bool TForm1::ReadAgain()
{
    const std::vector<size_t> changed = m_view.ReadAgain();
    // With nothing changed the caller may go on.
    if (changed.empty())
        return true;
    ShowList();
    ShowTotals();
    StartHashing();
    // When changed files dropped a track choice, the message is shown and false stops the merge.
    if (const std::optional<ViewMessage> dropped = m_view.DroppedChoiceMessage()) {
        ShowMessage(*dropped);
        return false;
    }
    if (const std::optional<ViewMessage> told = m_view.ChangedMessage(changed))
        ShowMessage(*told);
    return true;
}

void TForm1::Button3Click()
{
    if (m_view.Defer(ListAction::Browse))
        return;
    // What the merge writes is what the window shows when the name is asked
    // for: every pack read again by its stamp, and no damaged track kept.
    if (!ReadAgain())
        return;
    // Kept damaged tracks need the user's consent to leave them out, or the merge stops here.
    if (const std::optional<ViewMessage> damaged = m_view.KeptDamageMessage()) {
        if (!m_dialogs.Confirm(this, Shown(damaged->Text), Shown(damaged->Detail),
                               Shown(QtTexts().Translate(Texts::LeaveThemOutButton))))
            return;
        m_view.LeaveOutKeptDamage();
        ShowList();
        ShowTotals();
    }
    const QString chosen =
        m_dialogs.SaveFileName(this, DialogFolder(), PackFilter(), QStringLiteral(".lvk"));
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    m_dialogFolder = FolderOf(chosen);
    // ".lvk" is added unless the name already ends in it.
    const std::string output = PathBytes(WithLvkExtension(chosen));
    // A job saved, or the command line shown, writes here from now on.
    m_view.State().OutputPath = output;
    // The receiver gets the request built for this output path.
    emit saveRequested(m_view.Request(output));
    // The merge may have written over a listed pack.
    ReadAgain();
}

void TForm1::ArrangeClick()
{
    // Deferred while packs are still being read.
    if (m_view.Defer(ListAction::Arrange))
        return;
    ArrangeView arrangement(m_view.State(), QtTexts());
    ArrangeWindow window(arrangement, m_dialogs, this);
    // The list cannot change while the window is open; hashes may come.
    if (window.exec() != QDialog::Accepted)
        return;
    // The arrangement reaches the list only through Ok.
    arrangement.Apply(m_view);
    ShowList();
    ShowTotals();
}

void TForm1::Label2Click()
{
    emit aboutRequested();
}

void TForm1::ShowTotals()
{
    const ShownTotals& totals = m_view.Totals();
    // Each level's value label shows its total.
    for (TrackLevel level : TrackLevels)
        SetNumber(LevelLabels(*m_ui)[LevelIndex(level)].second, totals.Levels[LevelIndex(level)]);
    SetNumber(m_ui->Label8, totals.Tracks);
    SetNumber(m_ui->Label9, totals.Files);
}

QString TForm1::PackFilter()
{
    return tr("Lvk files (*.lvk)");
}

QString TForm1::JobFilter()
{
    return Shown(QtTexts().Translate(Texts::JobFilter));
}

QString TForm1::DialogFolder() const
{
    // Until a file has been chosen, dialogs start in the process's current directory.
    return m_dialogFolder.isEmpty() ? QDir::currentPath() : m_dialogFolder;
}

} // namespace trackmint
