/*
 * A test harness that builds the program's three windows, wired as they are at start-up, around
 * dialogs answered from queues, and drives them with synthetic clicks, keys and drag events.
 * Program passes its shared state, work folders and dialogs to TForm1, gives TForm2 and TForm3
 * that form, and connects its about and save signals to them. Helpers that read the window first
 * wait until TForm1 stops reading, so their results cover every pack asked for. ModalWatcher polls
 * for the active modal window on a timer and acts on it once.
 */
#include "tests/ui/ProgramFixture.h"

#include "runtime/Folders.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTest>

namespace trackmint::testing {

std::string PackA()
{
    return BuildPack({{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}});
}

std::string PackB()
{
    return BuildPack({{{}, {}, {{"b1", "1"}, {"b2", "22"}, {"b3", "333"}}}});
}

namespace {

// Takes the front answer off the queue; an empty queue yields a default-constructed answer, such
// as an empty list or string, which the window treats as a cancel.
template <typename Answer> Answer Next(std::deque<Answer>& answers)
{
    if (answers.empty())
        return {};
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

QStringList ScriptedDialogs::OpenFileNames(QWidget*, const QString& folder, const QString& filter)
{
    // The folder and filter are recorded before answering, so tests can check the request even
    // when it is cancelled.
    openFolders << folder;
    filters << filter;
    return Next(openAnswers);
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& folder, const QString& filter,
                                      const QString&)
{
    saveFolders << folder;
    filters << filter;
    return Next(saveAnswers);
}

QString ScriptedDialogs::FolderName(QWidget*, const QString&)
{
    return Next(folderAnswers);
}

void ScriptedDialogs::ShowError(QWidget*, const QString& text, const QString& detail)
{
    errors.push_back({text, detail});
    // One list for errors, notices and questions, so tests see the order across all three.
    shown << text;
}

void ScriptedDialogs::ShowNotice(QWidget*, const QString& text, const QString& detail)
{
    notices.push_back({text, detail});
    shown << text;
}

bool ScriptedDialogs::Confirm(QWidget*, const QString& text, const QString& detail,
                              const QString& action)
{
    questions.push_back({text, detail});
    shown << text;
    actions << action;
    // An empty queue answers no.
    if (confirmAnswers.empty())
        return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

Program::Program(const std::string& base)
    : folders(WorkFoldersUnder(base.empty() ? JoinPath(temp.Path(), "work") : base))
{
    form1 = std::make_unique<TForm1>(state, folders, dialogs);
    form2 = std::make_unique<TForm2>(form1.get());
    form3 = std::make_unique<TForm3>(folders, dialogs, form1.get());
    // About opens TForm2 modally through exec; saving runs TForm3's SavePacks.
    QObject::connect(form1.get(), &TForm1::aboutRequested, form2.get(), &TForm2::exec);
    QObject::connect(form1.get(), &TForm1::saveRequested, form3.get(), &TForm3::SavePacks);
    form1->show();
}

void Program::Click(const char* name) const
{
    QWidget* control = Control(name);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

QString Program::WritePack(const std::string& name, const std::string& bytes) const
{
    const std::string path = temp.File(name);
    WriteFileBytes(path, bytes);
    return QString::fromStdString(path);
}

void Program::WaitForReading() const
{
    // Polls for up to 20 s; on timeout QVERIFY2 fails the test and returns from this function.
    QVERIFY2(QTest::qWaitFor([this] { return !form1->Reading(); }, 20000),
             "the packs were never all listed");
}

void Program::Add(const QStringList& paths)
{
    // Queued before the click, so the open dialog the Add button raises takes these paths.
    dialogs.openAnswers.push_back(paths);
    Click("Button2");
    WaitForReading();
}

void Program::Select(const std::vector<int>& rows) const
{
    QWidget* viewport = List()->viewport();
    Qt::KeyboardModifiers modifiers;
    for (int row : rows) {
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, RowPoint(row, false));
        // The first click has no modifier and replaces the selection; later clicks add to it. For
        // {0, 2}, row 0 is clicked plainly, then row 2 with Ctrl.
        modifiers = Qt::ControlModifier;
    }
}

QPoint Program::RowPoint(int row, bool lowerHalf) const
{
    const QRect rect = List()->visualItemRect(List()->item(row));
    // The item's top or bottom edge, at its horizontal centre.
    return {rect.center().x(), lowerHalf ? rect.bottom() : rect.top()};
}

std::unique_ptr<QMimeData> Program::DragSelected() const
{
    return std::unique_ptr<QMimeData>(
        List()->model()->mimeData(List()->selectionModel()->selectedIndexes()));
}

Qt::DropAction Program::DropOnList(const QMimeData& data, QPoint at, Qt::DropActions offered) const
{
    QWidget* viewport = List()->viewport();
    // Enter, move and drop are sent in turn; a refused enter or move ends the drag with
    // IgnoreAction, as a real drag would.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // Lets the drop's queued work run, then waits for any packs it added to be read.
    QCoreApplication::processEvents();
    WaitForReading();
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QStringList Program::Totals() const
{
    WaitForReading();
    return {LabelText("Label10"), LabelText("Label11"), LabelText("Label12"), LabelText("Label8"),
            LabelText("Label9")};
}

QStringList Program::Listed() const
{
    WaitForReading();
    QStringList listed;
    const auto* list = Control<QListWidget>("ListBox1");
    for (int row = 0; row < list->count(); ++row)
        listed << list->item(row)->text();
    return listed;
}

ModalWatcher::ModalWatcher(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> act)
    : m_ready(std::move(ready)), m_act(std::move(act))
{
    m_clock.start();
    // Polls every 5 ms.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(5);
}

void ModalWatcher::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // No modal window yet: keep polling.
    if (modal == nullptr)
        return;
    if (m_ready(modal)) {
        // The timer stops before act runs, so act runs at most once even if it starts its own
        // event loop.
        m_timer.stop();
        m_acted = true;
        m_act(modal);
    } else if (m_clock.elapsed() > 10000) {
        m_timer.stop();
        modal->close();
    }
}

} // namespace trackmint::testing
