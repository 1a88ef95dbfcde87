#pragma once

#include "runtime/CodePage.h"
#include "state/PackTracks.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QTableView;

namespace trackmint {

// The tracks of one pack, a row each in file order, with the choice of which
// go into the merge as the check box of the Level cell.
class TrackTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn, ColumnCount };

    // tracks must outlive the table.
    TrackTable(const PackTracks& tracks, TrackKeep keep, TrackRepeats repeats,
               QObject* parent = nullptr);

    // Decodes the names again from page.
    void SetCodePage(const CodePage& page);
    const TrackKeep& Keep() const { return m_keep; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        TrackLevel Level;
        size_t Index;
    };

    const PackTracks& m_tracks;
    std::vector<Row> m_rows;
    TrackKeep m_keep;
    TrackRepeats m_repeats;
    std::vector<QString> m_names;
};

// The modal "Tracks of FILE" window. Its choice is kept only through "Ok".
class TracksWindow : public QDialog
{
    Q_OBJECT

public:
    TracksWindow(const QString& fileName, const PackTracks& tracks, TrackKeep keep,
                 TrackRepeats repeats, QWidget* parent = nullptr);

    const TrackKeep& Keep() const { return m_table.Keep(); }
    TrackTable& Table() { return m_table; }

private:
    void ShowNamesIn(int choice);

    TrackTable m_table;
    QComboBox* m_pages;
    QTableView* m_view;
};

// The code page of the system's locale, UTF-8 where it is none that names
// can be decoded from.
CodePage SystemCodePage();

} // namespace trackmint
