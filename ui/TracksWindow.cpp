/*
 * A pack's tracks are shown and edited through TrackTable, a Qt table model that asks the
 * TracksView for every cell and hands keep or leave-out choices back to it. TrackView is the table
 * view; it makes Space and a click on the check box of a selected row act on the whole selection.
 * The window builds its controls and starts the view's name reading on a worker. Each report, and
 * the end of an export, comes back to the window's thread through a queued invocation, which calls
 * TakeResults so that row insertions or resets reach the view. ShowKeeping refreshes both status
 * labels and the Export action after every change, and both the destructor and done stop the
 * export task first.
 */
#include "ui/TracksWindow.h"

#include "state/NameFind.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/ViewTexts.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>

namespace trackmint {

namespace {

// A page as people write its name: "Windows-1251", "UTF-8", "KOI8-R".
QString PageText(std::string_view name)
{
    // The name's bytes are taken as Latin-1, one character per byte.
    const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    // Only a lower-case "windows-" prefix gets just its first letter raised, so "windows-1251"
    // shows as "Windows-1251"; any other name is upper-cased whole, so "utf-8" becomes "UTF-8".
    if (text.startsWith(QLatin1String("windows-")))
        return u'W' + text.mid(1);
    return text.toUpper();
}

// The selected rows; every row of the table is one Find shows.
std::vector<int> SelectedRows(const QTableView& view)
{
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted so that callers get ascending row numbers whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The table of tracks, where Space and a click on the check box of a
// selected row act on every selected row.
class TrackView : public QTableView
{
public:
    explicit TrackView(QWidget* parent) : QTableView(parent) {}

    // The rows a click on row's check box acts on.
    std::vector<int> ClickRows(int row)
    {
        // The click's row was not in the selection captured at the press, so the click acts on
        // that row alone.
        if (std::find(m_pressed.begin(), m_pressed.end(), row) == m_pressed.end())
            return {row};
        // Marks the click so that mouseReleaseEvent selects the pressed rows again after the base
        // handler has narrowed the selection to the clicked row.
        m_spread = true;
        return m_pressed;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Space with no modifier and a valid current cell toggles the selected rows by the current
        // row's state; the event is not passed on, so QTableView's own Space handling does not
        // also run.
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
            current.isValid()) {
            // Relies on the model being the TrackTable that the window sets on this view.
            auto& table = static_cast<TrackTable&>(*model());
            table.Toggle(SelectedRows(*this), current.row());
            return;
        }
        // Every other key keeps QTableView's handling.
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The selection is captured before the base handler changes it, because ClickRows compares
        // the clicked row against the selection as it stood before the click.
        m_pressed = SelectedRows(*this);
        QTableView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base handler runs first; through the check box it may call setData, and so
        // ClickRows, which sets m_spread.
        QTableView::mouseReleaseEvent(event);
        // A click that ticked the selection leaves it selected.
        if (m_spread) {
            // Each pressed row is selected whole, from column 0 to the last column, as SelectRows
            // behaviour would select it.
            QItemSelection selection;
            for (int row : m_pressed)
                selection.select(model()->index(row, 0),
                                 model()->index(row, model()->columnCount() - 1));
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        }
        // Both are reset after every release, so a check change made outside a click finds
        // m_pressed empty and acts only on its own row.
        m_spread = false;
        m_pressed.clear();
    }

private:
    // The selected rows at the last mouse press, ascending; empty between clicks.
    std::vector<int> m_pressed;
    // Set by ClickRows when a click spread to the selection.
    bool m_spread = false;
};

// A header entry takes 5 bytes at least, so a pack holds fewer than INT_MAX
// of them.
int ShownRows(const TracksView& view)
{
    // Qt counts rows as int, so a larger shown count is clamped to INT_MAX.
    return static_cast<int>(std::min<size_t>(view.ShownCount(), INT_MAX));
}

} // namespace

// m_rows starts at the view's shown count, so rowCount is right before any reset.
TrackTable::TrackTable(TracksView& view, QObject* parent)
    : QAbstractTableModel(parent), m_view(view), m_rows(ShownRows(view))
{
}

void TrackTable::SetKept(const std::vector<int>& rows, bool keep)
{
    // Negative rows are dropped before the conversion to size_t, so a -1 cannot wrap to a huge
    // index.
    std::vector<size_t> shown;
    for (int row : rows)
        if (row >= 0)
            shown.push_back(static_cast<size_t>(row));
    m_view.SetKept(shown, keep);
    // The check boxes are repainted and KeepChanged is emitted.
    ShowKept();
}

void TrackTable::Toggle(const std::vector<int>& rows, int current)
{
    // Without a current row there is no state to take the opposite of, so nothing changes.
    if (current < 0)
        return;
    std::vector<size_t> shown;
    for (int row : rows)
        if (row >= 0)
            shown.push_back(static_cast<size_t>(row));
    m_view.Toggle(shown, static_cast<size_t>(current));
    ShowKept();
}

void TrackTable::SetAllKept(bool keep)
{
    m_view.SetAllShownKept(keep);
    ShowKept();
}

size_t TrackTable::LeaveOutDamaged()
{
    // The number of tracks this unticked is returned after the boxes are redrawn.
    const size_t unticked = m_view.LeaveOutDamaged();
    ShowKept();
    return unticked;
}

void TrackTable::Find(const QString& text)
{
    // The text reaches the view as UTF-8. While the search runs on the worker, the rows follow
    // through TakeResults; otherwise the table is reset at once.
    m_view.SetFind(text.toUtf8().toStdString());
    if (!m_view.Finding())
        ShowAll();
}

void TrackTable::SetNamesIn(const std::string& page)
{
    m_view.SetNamesIn(page);
    // A new page changes every name, so the whole table is reset.
    ShowAll();
}

void TrackTable::TakeResults()
{
    const ShownChange change = m_view.TakeResults();
    // A reset from the worker redraws everything. Added rows are inserted after those already
    // shown: with m_rows 10 and 25 now shown, rows 10 to 24 are inserted. With no change nothing
    // is emitted.
    if (change.Reset) {
        ShowAll();
    } else if (change.Added > 0) {
        const int rows = ShownRows(m_view);
        beginInsertRows({}, m_rows, rows - 1);
        // m_rows changes between beginInsertRows and endInsertRows, where Qt expects the count to
        // change.
        m_rows = rows;
        endInsertRows();
    }
}

void TrackTable::ShowAll()
{
    beginResetModel();
    m_rows = ShownRows(m_view);
    endResetModel();
}

void TrackTable::ShowKept()
{
    // Only the Level column's check state is announced, over every row. An empty table is skipped
    // because index(-1, ...) would be invalid; KeepChanged is emitted either way.
    if (m_rows > 0)
        emit dataChanged(index(0, LevelColumn), index(m_rows - 1, LevelColumn),
                         {Qt::CheckStateRole});
    emit KeepChanged();
}

int TrackTable::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_rows;
}

int TrackTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // A table row is the view's shown index.
    const auto shown = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // The row is fetched once for the cell, and its column picks the text.
        const TrackRow row = m_view.Row(shown);
        switch (index.column()) {
        case LevelColumn:
            return Shown(row.LevelText);
        case NumberColumn:
            return Shown(row.NumberText);
        case NameColumn:
            return Shown(row.Name);
        case SizeColumn:
            return Shown(row.SizeText);
        }
        break;
    }
    case Qt::CheckStateRole:
        if (index.column() == LevelColumn)
            return m_view.Kept(shown) ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == NumberColumn || index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        // A repeat is grey in every column.
        if (m_view.Row(shown).Repeat)
            return QColor(Qt::gray);
        break;
    case Qt::DecorationRole:
        // The warning icon marks only the Name cell of a row with problems.
        if (index.column() == NameColumn && m_view.Row(shown).Problems)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        break;
    case Qt::ToolTipRole: {
        const TrackRow row = m_view.Row(shown);
        // Nothing when the row has no tool tip. A row with problems shows it only on its Name
        // cell; any other row shows it on every cell.
        if (row.ToolTip.empty() || (row.Problems && index.column() != NameColumn))
            break;
        return Shown(row.ToolTip);
    }
    default:
        break;
    }
    return {};
}

bool TrackTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != LevelColumn || role != Qt::CheckStateRole)
        return false;
    // The new state may come as a Qt::CheckState or as a plain int, so both forms are read.
    const bool keep = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
    // When SpreadClicks has set a function, it decides which rows the change covers; otherwise
    // only the clicked row does. The edit is always reported as taken.
    SetKept(m_spread ? m_spread(index.row()) : std::vector<int>{index.row()}, keep);
    return true;
}

Qt::ItemFlags TrackTable::flags(const QModelIndex& index) const
{
    // Only the Level cell of a checkable row gets a user check box; every other cell keeps the
    // base flags.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A repeat is left out whatever its box says while "Leave out repeats" is on.
    if (index.isValid() && index.column() == LevelColumn &&
        m_view.Row(static_cast<size_t>(index.row())).Checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TrackTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Anything but a horizontal display title gets Qt's default header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LevelColumn:
        return tr("Level");
    case NumberColumn:
        return tr("#");
    case NameColumn:
        return tr("Name");
    case SizeColumn:
        return tr("Size");
    default:
        return {};
    }
}

// The members are built in declaration order, so m_table is built on tracks after m_export.
// m_exportAction stays null until the Export action is made, and ShowKeeping uses it, so
// ShowKeeping must not run before that.
TracksWindow::TracksWindow(TracksView& tracks, DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent), m_tracks(tracks), m_export(QtTexts()), m_dialogs(dialogs), m_table(tracks),
      m_pages(new QComboBox(this)), m_find(new QLineEdit(this)), m_keeping(new QLabel(this)),
      m_reading(new QLabel(this)), m_view(new TrackView(this))
{
    setWindowTitle(Shown(tracks.Title()));
    setModal(true);
    setFont(FormFont());

    // The controls are owned by the window, as Qt's widgets are.
    auto* pagesLabel = new QLabel(tr("Names in:"), this);
    pagesLabel->setBuddy(m_pages);
    m_pages->setObjectName(QStringLiteral("NamesIn"));
    // The first entry is the system page, with empty data; NamesIn therefore returns an empty
    // string for it.
    m_pages->addItem(tr("System (%1)").arg(PageText(CodePage::SystemName())), QString());
    for (std::string_view name : CodePage::Names())
        m_pages->addItem(PageText(name),
                         QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    m_pages->setMaxVisibleItems(16);
    // The view's current page is looked for among the entries; when none matches, findData gives
    // -1 and the system entry is chosen.
    const int start = m_pages->findData(QString::fromStdString(tracks.NamesIn()));
    m_pages->setCurrentIndex(std::max(start, 0));

    auto* findLabel = new QLabel(tr("Find:"), this);
    findLabel->setBuddy(m_find);
    m_find->setObjectName(QStringLiteral("Find"));
    m_find->setClearButtonEnabled(true);
    // Every edit of the text runs a new search and refreshes the labels.
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_table.Find(text);
        ShowKeeping();
    });

    // m_view was made as a TrackView in the initializer list, so the cast recovers it for
    // ClickRows.
    auto* view = static_cast<TrackView*>(m_view);
    m_view->setObjectName(QStringLiteral("Tracks"));
    m_view->setModel(&m_table);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->verticalHeader()->hide();
    // One line of text a row, as in the list of packs.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->setWordWrap(false);
    // Sized once for what the columns can hold, never by asking the rows.
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(TrackTable::NameColumn, QHeaderView::Stretch);
    // The resize modes are set first, so that the fixed columns take the widths computed here.
    SizeColumns();
    // setData asks this function which rows a click on a check box covers.
    m_table.SpreadClicks([view](int row) { return view->ClickRows(row); });

    // Each action belongs to the view and is added to it, so the context menu set below lists it;
    // the action is returned so that the Export action can be enabled later.
    const auto addAction = [this](const QString& text, const char* name,
                                  const std::function<void()>& act) {
        auto* action = new QAction(text, m_view);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, act);
        m_view->addAction(action);
        return action;
    };
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Keep and Leave out act on the rows selected when the action is triggered.
    addAction(tr("Keep"), "Keep", [this] { m_table.SetKept(SelectedRows(*m_view), true); });
    addAction(tr("Leave out"), "LeaveOut",
              [this] { m_table.SetKept(SelectedRows(*m_view), false); });
    addAction(tr("Keep all"), "KeepAll", [this] { m_table.SetAllKept(true); });
    addAction(tr("Leave out all"), "LeaveOutAll", [this] { m_table.SetAllKept(false); });
    // From here on ShowKeeping can set the Export action's state.
    m_exportAction = addAction(tr("Export..."), "Export", [this] { Export(); });

    m_keeping->setObjectName(QStringLiteral("Keeping"));
    connect(&m_table, &TrackTable::KeepChanged, this, &TracksWindow::ShowKeeping);
    // The labels show the starting state before any report arrives.
    ShowKeeping();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Ok"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(pagesLabel);
    topRow->addWidget(m_pages);
    topRow->addSpacing(16);
    topRow->addWidget(findLabel);
    topRow->addWidget(m_find, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    // The damaged row appears only when the pack has damaged tracks.
    if (tracks.DamagedCount() > 0) {
        auto* damagedRow = new QHBoxLayout;
        auto* icon = new QLabel(this);
        const int side = m_view->fontMetrics().height();
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        auto* note = new QLabel(Shown(tracks.DamagedText()), this);
        note->setObjectName(QStringLiteral("Damaged"));
        auto* leaveOut = new QPushButton(tr("Leave them out"), this);
        leaveOut->setObjectName(QStringLiteral("LeaveOutDamaged"));
        // Not auto-default, so Enter still reaches Ok.
        leaveOut->setAutoDefault(false);
        // The returned count is not used; the KeepChanged signal from ShowKept updates the labels.
        connect(leaveOut, &QPushButton::clicked, this, [this] { m_table.LeaveOutDamaged(); });
        damagedRow->addWidget(icon);
        damagedRow->addWidget(note);
        damagedRow->addWidget(leaveOut);
        damagedRow->addStretch();
        layout->addLayout(damagedRow);
    }
    layout->addWidget(m_view);
    m_reading->setObjectName(QStringLiteral("Reading"));
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_keeping);
    bottomRow->addSpacing(16);
    bottomRow->addWidget(m_reading);
    bottomRow->addWidget(buttons, 1);
    layout->addLayout(bottomRow);
    resize(600, 440);
    // The starting page is applied once by hand, because setCurrentIndex ran before the connection
    // below existed.
    ShowNamesIn(m_pages->currentIndex());
    connect(m_pages, &QComboBox::currentIndexChanged, this, &TracksWindow::ShowNamesIn);
    m_view->setFocus();
    // The worker reports on its own thread; the window takes it on its own.
    tracks.StartReading([this] {
        // The callback runs on the worker's thread; the queued call, with the window as its
        // context, runs on the window's thread.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_table.TakeResults();
                ShowKeeping();
            },
            Qt::QueuedConnection);
    });
}

TracksWindow::~TracksWindow()
{
    // Nothing may be handed to the window once it is gone.
    m_export.Stop();
    // Reading is stopped after the export, while the view is still alive.
    m_tracks.StopReading();
}

void TracksWindow::done(int result)
{
    // A stopped export removes what it wrote before the window goes.
    m_export.Stop();
    // The status line and the Export action show the stopped task before the window closes.
    ShowKeeping();
    QDialog::done(result);
}

void TracksWindow::SizeColumns()
{
    const QFontMetrics metrics = m_view->fontMetrics();
    QHeaderView* header = m_view->horizontalHeader();
    // The cell's margins, as the item delegate draws them.
    const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
    const auto widest = [&](int column, const std::vector<std::string>& texts) {
        const QString title =
            m_table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The title counts two margins, measured in the header's font; each cell text counts one,
        // in the view's font, and the widest wins.
        int width = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
        for (const std::string& text : texts)
            width = std::max(width, metrics.horizontalAdvance(Shown(text)) + margin);
        return width;
    };
    // The Level column also makes room for the check box: the indicator's width plus 8.
    const int box = m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
    std::vector<std::string> levels = m_tracks.LevelTexts();
    header->resizeSection(TrackTable::LevelColumn, widest(TrackTable::LevelColumn, levels) + box);
    // Only the widest number text is measured.
    header->resizeSection(TrackTable::NumberColumn,
                          widest(TrackTable::NumberColumn, {m_tracks.WidestNumberText()}));
    header->resizeSection(TrackTable::SizeColumn,
                          widest(TrackTable::SizeColumn, m_tracks.SizeTexts()));
}

void TracksWindow::Export()
{
    // Nothing is done when the task cannot start, for example while an export is still running.
    if (!m_export.CanStart())
        return;
    const QString folder = m_dialogs.FolderName(this, QString());
    // An empty folder means the dialog was cancelled.
    if (folder.isEmpty())
        return;
    std::vector<size_t> shown;
    for (int row : SelectedRows(*m_view))
        shown.push_back(static_cast<size_t>(row));
    // Written on the task's thread, which reports on its own; the window
    // takes the outcome on its own. A failure leaves nothing behind.
    m_export.Start(m_tracks, shown, folder.toStdString(), [this] {
        QMetaObject::invokeMethod(
            this, [this] { ExportEnded(); }, Qt::QueuedConnection);
    });
    ShowKeeping();
}

void TracksWindow::ExportEnded()
{
    // Take may return nothing, and then no outcome is shown.
    const std::optional<FileTaskOutcome> outcome = m_export.Take();
    if (!outcome)
        return;
    ShowKeeping();
    // The outcome goes to RaiseFailure under RunHandler with m_dialogs, in the way the other
    // handlers run.
    RunHandler(m_dialogs, this, [&] { RaiseFailure(*outcome); });
}

std::string TracksWindow::NamesIn() const
{
    // The current entry's data: the page name, or empty for the system entry.
    return m_pages->currentData().toString().toStdString();
}

void TracksWindow::ShowNamesIn(int choice)
{
    // An index of -1 gives invalid item data and so an empty page name.
    m_table.SetNamesIn(m_pages->itemData(choice).toString().toStdString());
    ShowKeeping();
}

void TracksWindow::ShowKeeping()
{
    m_keeping->setText(Shown(m_tracks.KeepingText()));
    m_reading->setText(Shown(m_export.StatusText(m_tracks)));
    // Export is offered only while a new export can start.
    m_exportAction->setEnabled(m_export.CanStart());
}

} // namespace trackmint
