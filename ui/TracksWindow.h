#pragma once

#include "runtime/CodePage.h"
#include "state/CollectionState.h"
#include "state/PackTracks.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace trackmint {

// What the Tracks window shows of one listed pack besides its tracks, as
// state has it.
struct TracksShown
{
    QString FileName;
    TrackKeep Keep;
    // Across the list: the earlier track each one repeats.
    ListRepeats Repeats;
    // The pack's place in the list, and the file names of all listed packs,
    // for the tool tip of a repeat.
    size_t Pack = 0;
    std::vector<QString> PackNames;
    bool LeaveOutRepeats = false;
    std::string NamesIn; // empty for the system's page
};

// The tracks of one pack, a row each in file order, with the choice of which
// go into the merge as the check box of the Level cell.
class TrackTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn, ColumnCount };

    // tracks must outlive the table.
    TrackTable(const PackTracks& tracks, const TracksShown& shown, QObject* parent = nullptr);

    // Decodes the names again from page.
    void SetCodePage(const CodePage& page);
    const TrackKeep& Keep() const { return m_keep; }
    // Keeps or leaves out the tracks at rows, and every track.
    void SetKept(const std::vector<int>& rows, bool keep);
    void SetAllKept(bool keep);
    // Leaves out the damaged tracks; how many were still in.
    size_t LeaveOutDamaged();
    size_t DamagedCount() const { return m_damaged; }
    // The tracks kept, as shown: repeats left out with "Leave out repeats".
    size_t KeptCount() const;
    size_t TrackCount() const { return m_rows.size(); }
    bool RowHolds(int row, const QString& text) const;
    bool RowKept(int row) const;
    // Where a click on a row's check box acts: that row, or more.
    void SpreadClicks(std::function<std::vector<int>(int row)> spread)
    {
        m_spread = std::move(spread);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void KeepChanged();

private:
    struct Row
    {
        TrackLevel Level;
        size_t Index;
    };

    const std::optional<ListedTrack>& RepeatOf(const Row& row) const;
    void ShowKept();

    const PackTracks& m_tracks;
    std::vector<Row> m_rows;
    TrackKeep m_keep;
    ListRepeats m_repeats;
    size_t m_pack;
    std::vector<QString> m_packNames;
    bool m_leaveOutRepeats;
    size_t m_damaged = 0;
    std::vector<QString> m_names;
    std::function<std::vector<int>(int row)> m_spread;
};

// The modal "Tracks of FILE" window. Its choice is kept only through "Ok";
// its code page whichever way it closes.
class TracksWindow : public QDialog
{
    Q_OBJECT

public:
    TracksWindow(const PackTracks& tracks, const TracksShown& shown, QWidget* parent = nullptr);

    const TrackKeep& Keep() const { return m_table.Keep(); }
    TrackTable& Table() { return m_table; }
    QTableView* View() const { return m_view; }
    // The page chosen in "Names in:", empty for the system's.
    std::string NamesIn() const;

private:
    void ShowNamesIn(int choice);
    void ShowKeeping();
    void Find(const QString& text);

    TrackTable m_table;
    QComboBox* m_pages;
    QLineEdit* m_find;
    QLabel* m_keeping;
    QTableView* m_view;
};

// The code page of the system's locale, UTF-8 where it is none that names
// can be decoded from.
CodePage SystemCodePage();

} // namespace trackmint
