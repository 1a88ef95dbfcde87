#pragma once

#include "runtime/CodePage.h"
#include "view/FileTask.h"
#include "view/TracksView.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace trackmint {

class DialogProvider;

// The rows the Tracks window's view shows, a row each, with the choice of
// which go into the merge as the check box of the Level cell. Every cell is
// asked of the view as it is painted.
class TrackTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn, ColumnCount };

    // view must outlive the table.
    explicit TrackTable(TracksView& view, QObject* parent = nullptr);

    TracksView& View() { return m_view; }
    // Keeps or leaves out the tracks at rows.
    void SetKept(const std::vector<int>& rows, bool keep);
    // Every row takes the opposite of what current has.
    void Toggle(const std::vector<int>& rows, int current);
    // "Keep all", "Leave out all": the rows shown.
    void SetAllKept(bool keep);
    size_t LeaveOutDamaged();
    // Shows the rows whose names hold text, and the names in page; with the
    // names read on a worker, the rows follow as TakeResults takes them.
    void Find(const QString& text);
    void SetNamesIn(const std::string& page);
    // Shows what the view's worker has done.
    void TakeResults();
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
    void ShowKept();
    void ShowAll();

    TracksView& m_view;
    int m_rows = 0; // as the table was last told
    std::function<std::vector<int>(int row)> m_spread;
};

// The modal "Tracks of FILE" window over a TracksView. Its choice is kept
// only through "Ok"; its code page whichever way it closes.
class TracksWindow : public QDialog
{
    Q_OBJECT

public:
    // view must outlive the window, which reads the names on the view's
    // worker as it opens (with NamesRead::OnWorker) and stops it as it closes.
    // "Export..." asks dialogs for its folder, writes on a worker and shows
    // its error when it ends; closing the window stops it.
    TracksWindow(TracksView& view, DialogProvider& dialogs, QWidget* parent = nullptr);
    ~TracksWindow() override;

    const TrackKeep& Keep() const { return m_tracks.Keep(); }
    TrackTable& Table() { return m_table; }
    QTableView* View() const { return m_view; }
    // Whether names are still being read, or a Find is under way.
    bool Busy() const { return m_tracks.Reading() || m_tracks.Finding(); }
    // The page chosen in "Names in:", empty for the system's.
    std::string NamesIn() const;
    // What "Export..." runs; tests hold it here.
    TrackExport& Exporter() { return m_export; }

    // Ok and Cancel alike stop an export under way and wait for it.
    void done(int result) override;

private:
    void ShowNamesIn(int choice);
    void ShowKeeping();
    void SizeColumns();
    void Export();
    void ExportEnded();

    TracksView& m_tracks;
    TrackExport m_export;
    DialogProvider& m_dialogs;
    TrackTable m_table;
    QComboBox* m_pages;
    QLineEdit* m_find;
    QLabel* m_keeping;
    QLabel* m_reading;
    QTableView* m_view;
    QAction* m_exportAction = nullptr;
};

} // namespace trackmint
