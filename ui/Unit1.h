#pragma once

#include "merge/WorkFolder.h"
#include "state/CollectionState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}

class QLabel;

namespace trackmint {

class DialogProvider;

// The main window: the list of packs, the totals per level, and the buttons
// that add and delete packs, start a merge and open the About window. Each
// listed item carries the counts it added, so the totals always equal the
// sums over the list.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The item data under which a listed pack keeps its path bytes and the
    // counts it added (a LevelCounts).
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int CountsRole = Qt::UserRole + 1;

    TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // The listed packs, in list order.
    std::vector<std::string> ListedPacks() const;

    void FormCreate();
    void Button2Click(); // Add
    void Button1Click(); // Delete, also the Delete key on the list
    void Button3Click(); // Browse
    void Label2Click();  // About...
    // Files and folders dropped on the list from outside.
    void ListBox1DragDrop(const QList<QUrl>& urls);
    // Packs and folders named on the command line, listed as Add lists them;
    // a folder adds the packs directly inside it.
    void OpenPacks(const QStringList& paths);

signals:
    void aboutRequested();
    // Merge packs, in this order, into output.
    void saveRequested(const std::vector<std::string>& packs, const std::string& output);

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
    void ShowTotals();
    static QString PackFilter();
    QString DialogFolder() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    CollectionState& m_state;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    // Where the next file dialog starts: the folder of the last chosen file.
    QString m_dialogFolder;
};

} // namespace trackmint

Q_DECLARE_METATYPE(trackmint::LevelCounts)
