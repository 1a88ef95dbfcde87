#pragma once

#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "view/HashWorkers.h"
#include "view/MergeRequest.h"
#include "view/PacksView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}

class QLabel;
class QMenu;
class QListWidgetItem;

namespace trackmint {

class DialogProvider;

// The main window: the list of packs, the totals per level, and the buttons
// that add and delete packs, start a merge and open the About window. It
// shows what the view of the listed packs says and forwards what the user
// does to it.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The item data under which a listed item answers, from state, its
    // pack's path bytes and the counts it adds (a LevelCounts).
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int CountsRole = Qt::UserRole + 1;

    TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // The listed packs, in list order.
    std::vector<std::string> ListedPacks() const;
    // What a merge into output writes, as the window shows it.
    MergeRequest Request(const std::string& output) const { return m_view.Request(output); }
    // Whether every listed pack has had its blocks hashed, or failed to.
    bool HashingDone() const { return m_view.State().HashingDone(); }
    const PacksView& View() const { return m_view; }

    void FormCreate();
    void Button2Click(); // Add
    void Button1Click(); // Delete, also the Delete key on the list
    void Button3Click(); // Browse
    void Label2Click();  // About...
    // The Arrange window: "Arrange..." beside "About...", and in the list's
    // menu.
    void ArrangeClick();
    // The Tracks window of a listed item: a double click, or Enter.
    void ListBox1Activated(QListWidgetItem* item);
    // Files and folders dropped on the list from outside.
    void ListBox1DragDrop(const QList<QUrl>& urls);
    // "Save list..." (Ctrl+S) and "Open list..." (Ctrl+O): the list as a job.
    void SaveListClick();
    void OpenListClick();
    // Replaces the list by the job at path; a job that cannot be read is
    // refused whole, with its box.
    void OpenJob(const std::string& path);
    // "Show command line...": the trackmint-cli command of the list.
    void ShowCommandLineClick();
    // Packs and folders named on the command line, listed as Add lists them;
    // a folder adds the packs directly inside it, and a job opens.
    void OpenPacks(const QStringList& paths);
    // The same, by the bytes the system names them by.
    void OpenPackPaths(const std::vector<std::string>& paths);
    // Whether packs added are still being read; the list is complete
    // otherwise.
    bool Reading() const { return m_view.Reading(); }

signals:
    void aboutRequested();
    // The list's context menu is about to open, for tests to act in it.
    void listMenuShown(QMenu* menu);
    // Merge what the request says; returns once the merge has ended.
    void saveRequested(const MergeRequest& request);

private:
    void Add(const std::vector<std::string>& paths, AddFrom from,
             const std::vector<std::string>& ignored = {});
    // Opens the first job among paths, then adds the rest.
    void OpenOrAdd(const std::vector<std::string>& paths, AddFrom from,
                   const std::vector<std::string>& ignored = {});
    // Lists what the view's worker has read, tells of each Add once it is
    // done, and does what waited for the whole list.
    void TakeRead();
    void ShowReading();
    void ApplyLook();
    void ShowListMenu(const QPoint& at);
    void ShowTotals();
    // Shows every row as the view has it, then selects rows, with current
    // as the current one.
    void ShowList(const std::vector<size_t>& selected, std::optional<size_t> current);
    void ShowList();
    // Shows the rows from first on as the view has them.
    void ShowRows(size_t first);
    void ShowMessage(const ViewMessage& message);
    // Reads every listed pack again, shows what changed and tells of it.
    // False when a choice had to be dropped, once the user is told.
    bool ReadAgain();
    void StartHashing();
    std::vector<size_t> SelectedRows() const;
    std::optional<size_t> CurrentRow() const;
    void MoveSelection(int step);
    void DropSelection(int before);
    static QString PackFilter();
    static QString JobFilter();
    QString DialogFolder() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    PacksView m_view;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    // Where the next file dialog starts: the folder of the last chosen file.
    QString m_dialogFolder;
    // Results come on the workers' threads and are taken on the window's.
    std::unique_ptr<HashWorkers> m_hashing;
    bool m_totalsDue = false;
    QLabel* m_reading = nullptr; // "Reading packs..." while they are
};

} // namespace trackmint

Q_DECLARE_METATYPE(trackmint::LevelCounts)
