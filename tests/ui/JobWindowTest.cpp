// The list saved and opened again as a job, and shown as a command line: what
// the window saves merges on the command line as Browse does, the shown
// command writes the same pack, and opening names what changed or is gone.
#include "cli/Cli.h"
#include "tests/ui/ProgramFixture.h"
#include "view/JobView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <sstream>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// a has tracks at every level: two easy, one medium, one hard.
PackContent ContentA()
{
    return {{{{"a1", "xx"}, {"a2", "x"}}, {{"a3", "y"}}, {{"a4", "zzz"}}}};
}

// b has no medium track, so its merge tracks differ from a's in shape.
PackContent ContentB()
{
    return {{{{"b1", "1"}, {"b2", "22"}}, {}, {{"b3", "333"}}}};
}

// Presses Browse, answers the save dialog with output and closes the Saving
// window once the merge is done.
void Browse(Program& program, const std::string& output)
{
    // The Saving window's Button1 is clicked only once it is enabled, which happens when the merge
    // is done.
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");
    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) { QTest::mouseClick(ok, Qt::LeftButton); });
    // The save answer is queued before Browse is clicked, so the save dialog can take it as soon
    // as it opens.
    program.dialogs.saveAnswers.push_back(QString::fromStdString(output));
    program.Click("Button3");
    QVERIFY(watcher.Acted());
}

// Two packs, the second track of a's easy level left out, repeats left out.
void ListTwoPacks(Program& program)
{
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                 program.WritePack("b.lvk", BuildPack(ContentB()))});
    // Sets a's easy track 2 to left out through the state, then turns on Leave out repeats with a
    // click. Both settings must survive into the saved job and the shown command.
    TrackKeep keep = program.state.Pack(0).Keep;
    keep[LevelIndex(TrackLevel::Easy)][1] = false;
    program.state.SetChoice(0, keep);
    program.Control<QAbstractButton>("CheckBox1")->click();
}

// Ctrl and key on the list, which has the focus, as the user presses them.
void PressCtrl(Program& program, Qt::Key key)
{
    // The key goes to the focused widget, so the main window must be active first.
    program.form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(program.form1.get()));
    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
}

// Opens the list's menu and picks the action named name.
void PickFromMenu(Program& program, const QString& name)
{
    // The menu is built when shown, so the action is found and triggered once the event loop runs,
    // then the menu is closed. Without a matching action the menu just closes.
    QMetaObject::Connection connection =
        QObject::connect(program.form1.get(), &TForm1::listMenuShown, [name](QMenu* menu) {
            QTimer::singleShot(0, menu, [menu, name] {
                if (auto* action = menu->findChild<QAction*>(name))
                    action->trigger();
                menu->close();
            });
        });
    QWidget* viewport = program.List()->viewport();
    const QPoint at = program.RowPoint(0, false);
    // A mouse context-menu event at row 0 opens the list's menu without a real click. The
    // connection is removed afterwards so a later menu is not answered twice.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QObject::disconnect(connection);
}

// What the command line window showed: its note, its command text and what Copy put on the
// clipboard.
struct ShownWindow
{
    QString note;
    QString command;
    QString copied;
};

// "Show command line...": what the window shows and what Copy copies.
ShownWindow ShowCommandLine(Program& program)
{
    ShownWindow shown;
    ModalWatcher watcher(
        [](QWidget* window) { return window->findChild<QPlainTextEdit*>("CommandText"); },
        [&](QWidget* window) {
            shown.note = window->findChild<QLabel*>("Note")->text();
            shown.command = window->findChild<QPlainTextEdit*>("CommandText")->toPlainText();
            // The clipboard is cleared first, so copied can only equal the command if Copy wrote
            // it.
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(window->findChild<QAbstractButton*>("Copy"), Qt::LeftButton);
            shown.copied = QGuiApplication::clipboard()->text();
            QTest::mouseClick(window->findChild<QAbstractButton*>("Close"), Qt::LeftButton);
        });
    PickFromMenu(program, "ShowCommandLine");
    return shown;
}

} // namespace

class JobWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void aSavedListMergesOnTheCommandLineAsBrowseDoes();
    void theShownCommandWritesTheSamePack();
    void openingNamesChangedAndMissingPacks();
    void aJobThatCannotBeReadIsRefusedWhole_data();
    void aJobThatCannotBeReadIsRefusedWhole();
};

void JobWindowTest::aSavedListMergesOnTheCommandLineAsBrowseDoes()
{
    Program program;
    ListTwoPacks(program);
    const std::string output = program.temp.File("out.lvk");
    Browse(program, output);
    const std::string merged = ReadFileBytes(output);
    QVERIFY(!merged.empty());

    // Ctrl+S; the name gets ".lvkjob".
    program.dialogs.saveAnswers.push_back(QString::fromStdString(program.temp.File("list")));
    PressCtrl(program, Qt::Key_S);
    const std::string job = program.temp.File("list.lvkjob");
    QVERIFY(QFileInfo::exists(QString::fromStdString(job)));
    QCOMPARE(program.dialogs.filters.last(), QString("Trackmint jobs (*.lvkjob)"));

    // The output is deleted before the CLI runs, so the comparison below proves the job recreated
    // it.
    std::remove(output.c_str());
    std::ostringstream out;
    std::ostringstream err;
    // RunCli is called in-process; exit code 0 alone is not enough, so any "trackmint-cli:"
    // message on err also fails the test and is shown.
    QCOMPARE(RunCli({"merge", "--job", job}, out, err), 0);
    QVERIFY2(err.str().find("trackmint-cli:") == std::string::npos, err.str().c_str());
    // Byte-for-byte: the job must give the same pack as Browse did.
    QVERIFY(ReadFileBytes(output) == merged);
}

void JobWindowTest::theShownCommandWritesTheSamePack()
{
    Program program;
    ListTwoPacks(program);

    // No output yet: OUTPUT stands for it, and the window says so.
    const ShownWindow before = ShowCommandLine(program);
    // The command must be a trackmint-cli merge with OUTPUT in the place of the missing output
    // path.
    QVERIFY(before.command.startsWith("trackmint-cli merge "));
    QVERIFY(before.command.contains(" -o OUTPUT "));
    QVERIFY(before.note.contains("OUTPUT"));
    QCOMPARE(before.copied, before.command);

    // The apostrophe in the name checks that the shown command quotes the path so the shell passes
    // it whole.
    const std::string output = program.temp.File("it's out.lvk");
    Browse(program, output);
    const std::string merged = ReadFileBytes(output);
    const ShownWindow after = ShowCommandLine(program);
    QVERIFY(after.note.contains(QString::fromStdString(output)));
    std::remove(output.c_str());

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Puts the CLI program's folder first on PATH, joined with ':' as POSIX shells expect, so
    // "trackmint-cli" in the command resolves.
    environment.insert("PATH", QFileInfo(TRACKMINT_CLI_PROGRAM).absolutePath() + ':' +
                                   environment.value("PATH"));
    shell.setProcessEnvironment(environment);
    // The command runs as sh would run a pasted line, with a 30-second limit.
    shell.start("sh", {"-c", after.command});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(ReadFileBytes(output) == merged);
}

void JobWindowTest::openingNamesChangedAndMissingPacks()
{
    Program program;
    const QString a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const QString b = program.WritePack("b.lvk", BuildPack(ContentB()));
    const QString c = program.WritePack("c.lvk", BuildPack(ContentB()));
    program.Add({a, b, c});
    // b's first hard track is left out before saving, so the job records it; it later shows as "(1
    // left out)" on b's row.
    TrackKeep keep = program.state.Pack(1).Keep;
    keep[LevelIndex(TrackLevel::Hard)][0] = false;
    program.state.SetChoice(1, keep);
    const std::string job = program.temp.File("list.lvkjob");
    program.dialogs.saveAnswers.push_back(QString::fromStdString(job));
    PickFromMenu(program, "SaveList");
    QVERIFY(QFileInfo::exists(QString::fromStdString(job)));

    // b changes but keeps its levels' sizes; c is gone.
    PackContent changed = ContentB();
    // Only the bytes of b's first easy track change while the track counts stay the same, so b
    // still opens but is marked Changed.
    changed[LevelIndex(TrackLevel::Easy)][0].data = "longer now";
    program.WritePack("b.lvk", BuildPack(changed));
    std::remove(c.toStdString().c_str());

    // Opening replaces the list.
    program.Add(program.WritePack("d.lvk", BuildPack(ContentA())));
    program.dialogs.openAnswers.push_back({QString::fromStdString(job)});
    PressCtrl(program, Qt::Key_O);
    program.WaitForReading();
    QCOMPARE(program.dialogs.filters.last(), QString("Trackmint jobs (*.lvkjob)"));

    QCOMPARE(program.form1->ListedPacks(),
             (std::vector<std::string>{a.toStdString(), b.toStdString()}));
    // a is unchanged since the save, so it has no mark.
    QCOMPARE(program.form1->View().Row(0).Mark, PackMark::None);
    QCOMPARE(program.form1->View().Row(1).Mark, PackMark::Changed);
    QCOMPARE(program.form1->View().Row(1).Text, b.toStdString() + " (1 left out)");
    QCOMPARE(program.dialogs.errors.size(), size_t{1});
    // The missing c is not listed and gives one error for the whole job; its detail starts with
    // c's path.
    QCOMPARE(program.dialogs.errors[0].text,
             QString("1 packs of the list could not be read and are not listed."));
    QVERIFY(program.dialogs.errors[0].detail.startsWith(c + ": "));
}

void JobWindowTest::aJobThatCannotBeReadIsRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exists");
    // Rows: bytes that are not JSON, an empty file, a job of another version and no file at all;
    // all must be refused.
    QTest::newRow("not JSON") << QByteArray("\x89PNG not a job {") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("another version") << QByteArray(R"({"trackmint_job":2,"packs":[]})") << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void JobWindowTest::aJobThatCannotBeReadIsRefusedWhole()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, exists);
    Program program;
    const QString pack = program.WritePack("a.lvk", BuildPack(ContentA()));
    program.Add(pack);
    const std::string job = program.temp.File("bad.lvkjob");
    if (exists)
        WriteFileBytes(job, text.toStdString());

    // Dropped on the window, with a pack beside it.
    const QString other = program.WritePack("b.lvk", BuildPack(ContentB()));
    // The bad job is dropped together with a pack, as a drop of several files would deliver them.
    program.form1->ListBox1DragDrop(
        {QUrl::fromLocalFile(QString::fromStdString(job)), QUrl::fromLocalFile(other)});
    program.WaitForReading();

    QCOMPARE(program.dialogs.errors.size(), size_t{1});
    QCOMPARE(program.dialogs.errors[0].text, QString("The list could not be opened."));
    QVERIFY(program.dialogs.errors[0].detail.startsWith(QString::fromStdString(job)));
    // The refused job leaves the list as it was, while the pack dropped with it is still added
    // after the one already listed.
    QCOMPARE(program.form1->ListedPacks(),
             (std::vector<std::string>{pack.toStdString(), other.toStdString()}));
}

QTEST_MAIN(JobWindowTest)
#include "JobWindowTest.moc"
