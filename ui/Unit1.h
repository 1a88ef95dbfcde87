#pragma once

#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "state/CollectionState.h"

#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <list>
#include <memory>
#include <optional>
#include <stop_token>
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
// that add and delete packs, start a merge and open the About window. It is a
// view of the listed packs in state: what the user does goes to state, and
// the list, the totals and the buttons show what state answers.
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
    // What the merge writes of them: the tracks chosen and, with "Leave out
    // repeats", no repeat.
    TrackChoice Choice() const;
    // Whether every listed pack has had its blocks hashed, or failed to.
    bool HashingDone() const { return m_state.HashingDone(); }

    void FormCreate();
    void Button2Click(); // Add
    void Button1Click(); // Delete, also the Delete key on the list
    void Button3Click(); // Browse
    void Label2Click();  // About...
    // The Tracks window of a listed item: a double click, or Enter.
    void ListBox1Activated(QListWidgetItem* item);
    // Files and folders dropped on the list from outside.
    void ListBox1DragDrop(const QList<QUrl>& urls);
    // Packs and folders named on the command line, listed as Add lists them;
    // a folder adds the packs directly inside it.
    void OpenPacks(const QStringList& paths);

signals:
    void aboutRequested();
    // Merge packs, in this order, into output.
    // The list's context menu is about to open, for tests to act in it.
    void listMenuShown(QMenu* menu);
    void saveRequested(const std::vector<std::string>& packs, const std::string& output,
                       const TrackChoice& choice);

private:
    // The one way packs get listed: each path is read and counted as a
    // single pack, in order; one that cannot be read is reported and left
    // out, and the others are listed all the same.
    void AddPacks(const QStringList& paths);
    void AddPack(const QString& path);
    // Lists files and the packs inside folders, in order, then names in one
    // notice what was left out: what is not a local file, folders without
    // packs, and when onlyPackNames is set, files whose names are not a pack's.
    void AddFilesAndFolders(const QList<QUrl>& urls, bool onlyPackNames);
    void ApplyLook();
    void ShowListMenu(const QPoint& at);
    void ShowTotals();
    // Shows the listed pack of item as state has it: its path, what is left
    // out of it and its tool tip.
    void ShowPack(QListWidgetItem* item);
    // Hashes on workers the blocks that state asks for; the totals follow
    // once they are in.
    void StartHashing();
    // Puts the listed packs in state in the order of the list's items.
    void FollowListOrder();
    // The place in state of the pack that item shows.
    size_t PackOf(const QListWidgetItem* item) const;
    // False, once the user is told, when a pack with tracks left out has
    // changed so that the choice no longer fits it.
    bool ChoicesFit();
    static QString PackFilter();
    QString DialogFolder() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    CollectionState& m_state;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    // Where the next file dialog starts: the folder of the last chosen file.
    QString m_dialogFolder;
    // The hashing under way, each watched by the window: a watcher goes with
    // the window, so a job that ends later reports to nobody.
    struct HashJob
    {
        QFutureWatcher<std::optional<BlockHashes>> Watcher;
        bool Done = false;
    };
    std::list<HashJob> m_hashJobs;
    // Hashing stops with the window, which would otherwise wait for it.
    std::stop_source m_stopHashing;
};

} // namespace trackmint

Q_DECLARE_METATYPE(trackmint::LevelCounts)
