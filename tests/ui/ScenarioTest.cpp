// The window scenarios that every window of the program plays, here through
// the Qt widgets: the same actions must give the same rows, order, totals
// and messages as in every other window.

#include "tests/scenarios/WindowScenarios.h"
#include "tests/ui/ProgramFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

#include <chrono>
#include <filesystem>

using namespace trackmint;
using namespace trackmint::testing;
using namespace trackmint::scenarios;

namespace {

// Turns scenario file names into full paths under the program's temporary folder, in the order
// given, so list and open steps name the same files the scenario wrote.
QStringList Paths(const Program& program, const std::vector<std::string>& names)
{
    QStringList paths;
    for (const std::string& name : names)
        paths << QString::fromStdString(program.temp.File(name));
    return paths;
}

// Browse, answering the save dialog, and Ok once the merge has ended.
void Browse(Program& program, const Step& step)
{
    // The Saving window's "Button1" is looked up before Browse is pressed, so the watcher can wait
    // until it is enabled (the merge has ended) and only then click it.
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");
    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) { QTest::mouseClick(ok, Qt::LeftButton); });
    // Both answers are queued before the click, because the save dialog and any confirm box that
    // Browse raises take their answers from these queues.
    program.dialogs.saveAnswers.push_back(QString::fromStdString(program.temp.File(step.Names[0])));
    program.dialogs.confirmAnswers.push_back(step.Confirm);
    program.Click("Button3");
    // Clearing the confirm answers afterwards keeps an answer this step did not use from answering
    // a box raised by a later step.
    program.dialogs.confirmAnswers.clear();
}

// Plays one scenario step through the widgets and events a user would produce; the caller waits
// for hashing after each step.
void Play(Program& program, const Step& step)
{
    QListWidget* list = program.List();
    switch (step.What) {
    case Act::Add:
        program.Add(Paths(program, step.Names));
        break;
    case Act::Open:
        program.form1->OpenPacks(Paths(program, step.Names));
        program.WaitForReading();
        break;
    case Act::Select:
        program.Select(step.Rows);
        break;
    case Act::MoveUp:
    case Act::MoveDown:
        // Ctrl with Up or Down is the key chord that moves the selected rows one place up or down
        // in the list.
        QTest::keyClick(list, step.What == Act::MoveUp ? Qt::Key_Up : Qt::Key_Down,
                        Qt::ControlModifier);
        break;
    case Act::Drop: {
        const auto data = program.DragSelected();
        // A target row inside the list drops at that row's point. A row at or past the end uses
        // the last row with RowPoint's second argument set. For example, Row 3 in a three-row list
        // drops on row 2 that way.
        const QPoint at = step.Row < list->count() ? program.RowPoint(step.Row, false)
                                                   : program.RowPoint(list->count() - 1, true);
        program.DropOnList(*data, at, Qt::MoveAction);
        break;
    }
    case Act::Delete:
        QTest::keyClick(list, Qt::Key_Delete);
        break;
    case Act::LeaveOutRepeats:
        program.Click("CheckBox1");
        // Clicking the box starts hashing, so the step does not return until hashing is done.
        QTRY_VERIFY(program.form1->HashingDone());
        break;
    case Act::Rewrite: {
        const std::string path = program.temp.File(step.Names[0]);
        // The old write time is read first and set two seconds later after the new bytes, so the
        // file's time always differs from the one seen before the rewrite.
        const auto before = std::filesystem::last_write_time(path);
        WriteFileBytes(path, step.Bytes);
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
        break;
    }
    case Act::Browse:
        Browse(program, step);
        break;
    }
}

} // namespace

class ScenarioTest : public QObject
{
    Q_OBJECT

private slots:
    void scenarios_data();
    void scenarios();
};

void ScenarioTest::scenarios_data()
{
    QTest::addColumn<int>("index");
    // One data row per scenario, named after the scenario and carrying its index into
    // WindowScenarios.
    for (size_t at = 0; at < WindowScenarios().size(); ++at)
        QTest::newRow(WindowScenarios()[at].Name) << static_cast<int>(at);
}

void ScenarioTest::scenarios()
{
    QFETCH(int, index);
    const Scenario& scenario = WindowScenarios().at(static_cast<size_t>(index));
    Program program;
    for (const ScenarioFile& file : scenario.Files) {
        // Scenario files may sit in subfolders, so the folders are made before each file is
        // written.
        std::filesystem::create_directories(
            std::filesystem::path(program.temp.File(file.Name)).parent_path());
        WriteFileBytes(program.temp.File(file.Name), file.Bytes);
    }
    for (const Step& step : scenario.Steps) {
        Play(program, step);
        // Waiting for hashing after every step keeps totals and repeat marks settled before the
        // next step acts or the end state is read.
        QTRY_VERIFY(program.form1->HashingDone());
    }

    const QString folder = QString::fromStdString(program.temp.Path()) + u'/';
    QStringList rows;
    // Rows are compared without the temporary folder prefix, so expected rows name files relative
    // to it. For example, "<temp>/a.lvk (1 left out)" becomes "a.lvk (1 left out)". Rows outside
    // the folder stay whole.
    for (QString row : program.Listed())
        rows << (row.startsWith(folder) ? row.mid(folder.size()) : row);
    QStringList expected;
    for (const std::string& row : scenario.End.Rows)
        expected << QString::fromStdString(row);
    QCOMPARE(rows, expected);

    // The selection is compared only when the scenario lists one; an empty list means it is not
    // checked at all.
    if (!scenario.End.Selected.empty()) {
        QList<int> selected;
        for (int row = 0; row < program.List()->count(); ++row)
            if (program.List()->item(row)->isSelected())
                selected << row;
        QCOMPARE(selected, QList<int>(scenario.End.Selected.begin(), scenario.End.Selected.end()));
    }
    QStringList totals;
    for (const std::string& total : scenario.End.Totals)
        totals << QString::fromStdString(total);
    QCOMPARE(program.Totals(), totals);
    QStringList messages;
    for (const std::string& message : scenario.End.Messages)
        messages << QString::fromStdString(message);
    // The messages are every dialog text the fake dialogs recorded, compared in the order they
    // were shown.
    QCOMPARE(program.dialogs.shown, messages);
}

QTEST_MAIN(ScenarioTest)
#include "ScenarioTest.moc"
