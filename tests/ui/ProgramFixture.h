#pragma once

// The desktop program as main() builds it, with scripted dialogs and a work
// folder of its own, for tests that drive the windows through their handlers.

#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"
#include "ui/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trackmint::testing {

// Two small packs the window tests list: easy 1, medium 2, hard 0; and hard 3
// only.
std::string PackA();
std::string PackB();

// Answers file dialogs from queues (an empty answer, or none left, cancels)
// and records every dialog that was opened and every message shown.
class ScriptedDialogs : public DialogProvider
{
public:
    struct Message
    {
        QString text;
        QString detail;
    };
    using Error = Message;

    QStringList OpenFileNames(QWidget* parent, const QString& folder,
                              const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& folder, const QString& filter,
                         const QString& suffix) override;
    // Answers from folderAnswers; none left cancels.
    QString FolderName(QWidget* parent, const QString& folder) override;
    void ShowError(QWidget* parent, const QString& text, const QString& detail) override;
    void ShowNotice(QWidget* parent, const QString& text, const QString& detail) override;
    // Answers from confirmAnswers; none left cancels.
    bool Confirm(QWidget* parent, const QString& text, const QString& detail,
                 const QString& action) override;

    std::deque<QStringList> openAnswers;
    std::deque<bool> confirmAnswers;
    std::vector<Message> questions;
    QStringList actions;
    // The text of every box, errors, notices and questions, in order.
    QStringList shown;
    std::deque<QString> saveAnswers;
    std::deque<QString> folderAnswers;
    QStringList openFolders;
    QStringList saveFolders;
    QStringList filters;
    std::vector<Message> errors;
    std::vector<Message> notices;
};

struct Program
{
    // Work folders under base, or under a fresh folder of the test's own.
    explicit Program(const std::string& base = {});

    TempFolder temp;
    CollectionState state;
    ScriptedDialogs dialogs;
    WorkFolders folders;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;

    template <typename T = QWidget> T* Control(const char* name) const
    {
        return form1->findChild<T*>(QString::fromLatin1(name));
    }
    QString LabelText(const char* name) const { return Control<QLabel>(name)->text(); }
    void Click(const char* name) const;

    // Writes a pack into the test's folder and returns its path.
    QString WritePack(const std::string& name, const std::string& bytes) const;
    // Lets the window take what its worker reads until every pack asked for
    // is listed, and what waited for them is done.
    void WaitForReading() const;
    // Adds packs through the Add button, chosen together in one dialog, and
    // waits until they are listed.
    void Add(const QStringList& paths);
    void Add(const QString& path) { Add(QStringList{path}); }
    QListWidget* List() const { return Control<QListWidget>("ListBox1"); }
    // Selects the listed packs at rows by clicking them, the later ones with
    // Ctrl held.
    void Select(const std::vector<int>& rows) const;
    // A point on row, in the upper or the lower half of its item.
    QPoint RowPoint(int row, bool lowerHalf) const;
    // What dragging the selected packs out of the list carries.
    std::unique_ptr<QMimeData> DragSelected() const;
    // Drags data over the list and drops it at the given point, as the window
    // system does, then lets the window handle it and read what it adds. The action the list took;
    // Qt::IgnoreAction when it refused the drag.
    Qt::DropAction DropOnList(const QMimeData& data, QPoint at,
                              Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction |
                                                        Qt::LinkAction) const;
    // Easy, medium, hard, tracks and files, as the window shows them once
    // every pack is listed.
    QStringList Totals() const;
    // The texts of the rows once every pack is listed.
    QStringList Listed() const;
};

// Acts on the next modal window once ready(window) holds. A window that never
// gets ready is closed after a few seconds, so that a failing test ends.
class ModalWatcher
{
public:
    ModalWatcher(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> act);

    bool Acted() const { return m_acted; }

private:
    void Poll();

    std::function<bool(QWidget*)> m_ready;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_acted = false;
};

} // namespace trackmint::testing
