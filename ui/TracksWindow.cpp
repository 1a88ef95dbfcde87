#include "ui/TracksWindow.h"

#include "ui/FormLook.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace trackmint {

namespace {

constexpr std::array<const char*, 3> LevelNames = {
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Easy"),
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Medium"),
    QT_TRANSLATE_NOOP("trackmint::TrackTable", "Hard")};

// The pages offered, after "System", as the combo shows them and as
// CodePage knows them.
constexpr std::array<std::pair<const char*, const char*>, 5> OfferedPages = {{
    {"UTF-8", "utf-8"},
    {"Windows-1251", "windows-1251"},
    {"Windows-1252", "windows-1252"},
    {"KOI8-R", "koi8-r"},
    {"CP866", "cp866"},
}};

std::string SystemPageName()
{
#ifdef _WIN32
    const UINT page = GetACP();
    return page == CP_UTF8 ? std::string("utf-8") : "windows-" + std::to_string(page);
#else
    return nl_langinfo(CODESET);
#endif
}

} // namespace

CodePage SystemCodePage()
{
    if (std::optional<CodePage> page = CodePage::Find(SystemPageName()))
        return std::move(*page);
    return std::move(*CodePage::Find("utf-8"));
}

TrackTable::TrackTable(const PackTracks& tracks, TrackKeep keep, TrackRepeats repeats,
                       QObject* parent)
    : QAbstractTableModel(parent), m_tracks(tracks), m_keep(std::move(keep)),
      m_repeats(std::move(repeats))
{
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i)
            m_rows.push_back({level, i});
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
    const std::optional<size_t> repeated =
        row.Index < m_repeats[level].size() ? m_repeats[level][row.Index] : std::nullopt;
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
            return QString::number(m_tracks.Sizes[level][row.Index]);
        }
        break;
    case Qt::CheckStateRole:
        if (index.column() == LevelColumn)
            return m_keep[level][row.Index] ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == NumberColumn || index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (repeated)
            return QColor(Qt::gray);
        break;
    case Qt::ToolTipRole:
        if (repeated)
            return tr("Repeats track %1 of this level: same name and data").arg(*repeated + 1);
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
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    m_keep[LevelIndex(row.Level)][row.Index] =
        value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TrackTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == LevelColumn)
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

TracksWindow::TracksWindow(const QString& fileName, const PackTracks& tracks, TrackKeep keep,
                           TrackRepeats repeats, QWidget* parent)
    : QDialog(parent), m_table(tracks, std::move(keep), std::move(repeats)),
      m_pages(new QComboBox(this)), m_view(new QTableView(this))
{
    setWindowTitle(tr("Tracks of %1").arg(fileName));
    setModal(true);
    setFont(FormFont());

    // The controls are owned by the window, as Qt's widgets are.
    auto* pagesLabel = new QLabel(tr("Names in:"), this);
    pagesLabel->setBuddy(m_pages);
    m_pages->setObjectName(QStringLiteral("NamesIn"));
    m_pages->addItem(tr("System"), QString());
    for (const auto& [shown, name] : OfferedPages)
        m_pages->addItem(QString::fromLatin1(shown), QString::fromLatin1(name));
    connect(m_pages, &QComboBox::currentIndexChanged, this, &TracksWindow::ShowNamesIn);

    m_view->setObjectName(QStringLiteral("Tracks"));
    m_view->setModel(&m_table);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    // One line of text a row, as in the list of packs.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->setWordWrap(false);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TrackTable::NameColumn, QHeaderView::Stretch);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Ok"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(pagesLabel);
    pagesRow->addWidget(m_pages);
    pagesRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pagesRow);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    resize(520, 300);
}

void TracksWindow::ShowNamesIn(int choice)
{
    const QString name = m_pages->itemData(choice).toString();
    if (name.isEmpty()) {
        m_table.SetCodePage(SystemCodePage());
        return;
    }
    if (std::optional<CodePage> page = CodePage::Find(name.toStdString()))
        m_table.SetCodePage(*page);
}

} // namespace trackmint
