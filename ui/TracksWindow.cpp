#include "ui/TracksWindow.h"

#include "state/NameFind.h"
#include "ui/FormLook.h"
#include "ui/PackInfo.h"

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

constexpr std::array<const char*, 3> LevelNames = {
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Easy"),
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Medium"),
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Hard")};

// A page as people write its name: "Windows-1251", "UTF-8", "KOI8-R".
QString PageText(std::string_view name)
{
    const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (text.startsWith(QLatin1String("windows-")))
        return u'W' + text.mid(1);
    return text.toUpper();
}

// The selected rows that are shown: a range selected while "Find:" hides
// rows takes the hidden ones in between too, and they are not acted on.
std::vector<int> SelectedRows(const QTableView& view)
{
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        if (!view.isRowHidden(index.row()))
            rows.push_back(index.row());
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
        if (std::find(m_pressed.begin(), m_pressed.end(), row) == m_pressed.end())
            return {row};
        m_spread = true;
        return m_pressed;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
            current.isValid()) {
            auto& table = static_cast<TrackTable&>(*model());
            std::vector<int> rows = SelectedRows(*this);
            if (rows.empty())
                rows.push_back(current.row());
            // Every row takes the opposite of the current row's state.
            table.SetKept(rows, !table.RowKept(current.row()));
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = SelectedRows(*this);
        QTableView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTableView::mouseReleaseEvent(event);
        // A click that ticked the selection leaves it selected.
        if (m_spread) {
            QItemSelection selection;
            for (int row : m_pressed)
                selection.select(model()->index(row, 0),
                                 model()->index(row, model()->columnCount() - 1));
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        }
        m_spread = false;
        m_pressed.clear();
    }

private:
    std::vector<int> m_pressed;
    bool m_spread = false;
};

} // namespace

CodePage SystemCodePage()
{
    if (std::optional<CodePage> page = CodePage::Find(CodePage::SystemName()))
        return std::move(*page);
    return std::move(*CodePage::Find("utf-8"));
}

TrackTable::TrackTable(const PackTracks& tracks, const TracksShown& shown, QObject* parent)
    : QAbstractTableModel(parent), m_tracks(tracks), m_keep(shown.Keep), m_repeats(shown.Repeats),
      m_pack(shown.Pack), m_packNames(shown.PackNames), m_leaveOutRepeats(shown.LeaveOutRepeats),
      m_damaged(DamagedTracks(tracks).size())
{
    for (TrackLevel level : TrackLevels) {
        for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i)
            m_rows.push_back({level, i});
        m_repeats[LevelIndex(level)].resize(tracks.Header.EntryCount(level));
    }
    SetCodePage(SystemCodePage());
}

void TrackTable::SetCodePage(const CodePage& page)
{
    m_names.clear();
    m_names.reserve(m_rows.size());
    for (const Row& row : m_rows)
        m_names.push_back(
            QString::fromStdString(page.Decode(m_tracks.Header.Entry(row.Level, row.Index).Name)));
    if (!m_rows.empty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn));
}

const std::optional<ListedTrack>& TrackTable::RepeatOf(const Row& row) const
{
    return m_repeats[LevelIndex(row.Level)][row.Index];
}

void TrackTable::SetKept(const std::vector<int>& rows, bool keep)
{
    for (int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < m_rows.size())
            m_keep[LevelIndex(m_rows[static_cast<size_t>(row)].Level)]
                  [m_rows[static_cast<size_t>(row)].Index] = keep;
    ShowKept();
}

void TrackTable::SetAllKept(bool keep)
{
    for (std::vector<bool>& level : m_keep)
        level.assign(level.size(), keep);
    ShowKept();
}

size_t TrackTable::LeaveOutDamaged()
{
    const size_t unticked = trackmint::LeaveOutDamaged(m_keep, m_tracks);
    ShowKept();
    return unticked;
}

void TrackTable::ShowKept()
{
    if (!m_rows.empty())
        emit dataChanged(index(0, LevelColumn), index(rowCount() - 1, LevelColumn),
                         {Qt::CheckStateRole});
    emit KeepChanged();
}

size_t TrackTable::KeptCount() const
{
    return KeptOf(KeepShown(m_keep, m_repeats, m_leaveOutRepeats));
}

bool TrackTable::RowHolds(int row, const QString& text) const
{
    return NameHolds(m_names.at(static_cast<size_t>(row)).toStdString(), text.toStdString());
}

bool TrackTable::RowKept(int row) const
{
    const Row& at = m_rows.at(static_cast<size_t>(row));
    return m_keep[LevelIndex(at.Level)][at.Index] && !(m_leaveOutRepeats && RepeatOf(at));
}

int TrackTable::rowCount(const QModelIndex& parent) const
{
    // A header entry takes 5 bytes at least, so a pack holds fewer than
    // INT_MAX of them.
    return parent.isValid() ? 0 : static_cast<int>(std::min<size_t>(m_rows.size(), INT_MAX));
}

int TrackTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    const size_t level = LevelIndex(row.Level);
    const std::optional<ListedTrack>& repeated = RepeatOf(row);
    const auto isRow = [&row](const PackProblem& problem) {
        return problem.Level == row.Level && problem.Index == row.Index + 1;
    };
    const bool damaged = index.column() == NameColumn &&
                         std::any_of(m_tracks.Problems.begin(), m_tracks.Problems.end(), isRow);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case LevelColumn:
            return tr(LevelNames[level]);
        case NumberColumn:
            return QString::number(row.Index + 1);
        case NameColumn:
            return m_names[static_cast<size_t>(index.row())];
        case SizeColumn:
            return SizeText(m_tracks.Sizes[level][row.Index]);
        }
        break;
    case Qt::CheckStateRole:
        if (index.column() == LevelColumn)
            return RowKept(index.row()) ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == NumberColumn || index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (repeated)
            return QColor(Qt::gray);
        break;
    case Qt::DecorationRole:
        if (damaged)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        break;
    case Qt::ToolTipRole:
        if (damaged) {
            QStringList problems;
            for (const PackProblem& problem : m_tracks.Problems)
                if (isRow(problem))
                    problems << ProblemText(problem);
            return problems.join(u'\n');
        }
        if (repeated && repeated->Pack == m_pack)
            return tr("Repeats track %1 of this level: same name and data")
                .arg(repeated->Index + 1);
        if (repeated)
            return tr("Repeats track %1 of this level in %2: same name and data")
                .arg(repeated->Index + 1)
                .arg(repeated->Pack < m_packNames.size() ? m_packNames[repeated->Pack] : QString());
        break;
    default:
        break;
    }
    return {};
}

bool TrackTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != LevelColumn || role != Qt::CheckStateRole)
        return false;
    const bool keep = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
    SetKept(m_spread ? m_spread(index.row()) : std::vector<int>{index.row()}, keep);
    return true;
}

Qt::ItemFlags TrackTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A repeat is left out whatever its box says while "Leave out repeats" is on.
    if (index.isValid() && index.column() == LevelColumn &&
        !(m_leaveOutRepeats && RepeatOf(m_rows[static_cast<size_t>(index.row())])))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TrackTable::headerData(int section, Qt::Orientation orientation, int role) const
{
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

TracksWindow::TracksWindow(const PackTracks& tracks, const TracksShown& shown, QWidget* parent)
    : QDialog(parent), m_table(tracks, shown), m_pages(new QComboBox(this)),
      m_find(new QLineEdit(this)), m_keeping(new QLabel(this)), m_view(new TrackView(this))
{
    setWindowTitle(tr("Tracks of %1").arg(shown.FileName));
    setModal(true);
    setFont(FormFont());

    // The controls are owned by the window, as Qt's widgets are.
    auto* pagesLabel = new QLabel(tr("Names in:"), this);
    pagesLabel->setBuddy(m_pages);
    m_pages->setObjectName(QStringLiteral("NamesIn"));
    m_pages->addItem(tr("System (%1)").arg(PageText(CodePage::SystemName())), QString());
    for (std::string_view name : CodePage::Names())
        m_pages->addItem(PageText(name),
                         QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    m_pages->setMaxVisibleItems(16);
    const int start = m_pages->findData(QString::fromStdString(shown.NamesIn));
    m_pages->setCurrentIndex(std::max(start, 0));

    auto* findLabel = new QLabel(tr("Find:"), this);
    findLabel->setBuddy(m_find);
    m_find->setObjectName(QStringLiteral("Find"));
    m_find->setClearButtonEnabled(true);
    connect(m_find, &QLineEdit::textChanged, this, &TracksWindow::Find);

    auto* view = static_cast<TrackView*>(m_view);
    m_view->setObjectName(QStringLiteral("Tracks"));
    m_view->setModel(&m_table);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->verticalHeader()->hide();
    // One line of text a row, as in the list of packs.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->setWordWrap(false);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TrackTable::NameColumn, QHeaderView::Stretch);
    m_table.SpreadClicks([view](int row) { return view->ClickRows(row); });

    const auto addAction = [this](const QString& text, const char* name,
                                  const std::function<void()>& act) {
        auto* action = new QAction(text, m_view);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, act);
        m_view->addAction(action);
    };
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(tr("Keep"), "Keep", [this] { m_table.SetKept(SelectedRows(*m_view), true); });
    addAction(tr("Leave out"), "LeaveOut",
              [this] { m_table.SetKept(SelectedRows(*m_view), false); });
    addAction(tr("Keep all"), "KeepAll", [this] { m_table.SetAllKept(true); });
    addAction(tr("Leave out all"), "LeaveOutAll", [this] { m_table.SetAllKept(false); });

    m_keeping->setObjectName(QStringLiteral("Keeping"));
    connect(&m_table, &TrackTable::KeepChanged, this, &TracksWindow::ShowKeeping);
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
    if (m_table.DamagedCount() > 0) {
        auto* damagedRow = new QHBoxLayout;
        auto* icon = new QLabel(this);
        const int side = m_view->fontMetrics().height();
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        auto* note = new QLabel(tr("%n damaged tracks cannot be merged.", nullptr,
                                   static_cast<int>(m_table.DamagedCount() % 1000000)),
                                this);
        note->setObjectName(QStringLiteral("Damaged"));
        auto* leaveOut = new QPushButton(tr("Leave them out"), this);
        leaveOut->setObjectName(QStringLiteral("LeaveOutDamaged"));
        leaveOut->setAutoDefault(false);
        connect(leaveOut, &QPushButton::clicked, this, [this] { m_table.LeaveOutDamaged(); });
        damagedRow->addWidget(icon);
        damagedRow->addWidget(note);
        damagedRow->addWidget(leaveOut);
        damagedRow->addStretch();
        layout->addLayout(damagedRow);
    }
    layout->addWidget(m_view);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_keeping);
    bottomRow->addWidget(buttons, 1);
    layout->addLayout(bottomRow);
    resize(600, 440);
    ShowNamesIn(m_pages->currentIndex());
    connect(m_pages, &QComboBox::currentIndexChanged, this, &TracksWindow::ShowNamesIn);
    m_view->setFocus();
}

std::string TracksWindow::NamesIn() const
{
    return m_pages->currentData().toString().toStdString();
}

void TracksWindow::ShowNamesIn(int choice)
{
    const QString name = m_pages->itemData(choice).toString();
    if (name.isEmpty()) {
        m_table.SetCodePage(SystemCodePage());
    } else if (std::optional<CodePage> page = CodePage::Find(name.toStdString())) {
        m_table.SetCodePage(*page);
    }
    Find(m_find->text());
}

void TracksWindow::ShowKeeping()
{
    const auto tracks = static_cast<int>(m_table.TrackCount() % 1000000);
    m_keeping->setText(tr("Keeping %1 of %n tracks", nullptr, tracks).arg(m_table.KeptCount()));
}

void TracksWindow::Find(const QString& text)
{
    for (int row = 0; row < m_table.rowCount(); ++row)
        m_view->setRowHidden(row, !text.isEmpty() && !m_table.RowHolds(row, text));
}

} // namespace trackmint
