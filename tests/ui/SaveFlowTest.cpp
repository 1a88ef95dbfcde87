// Browse and the Saving window: the merged pack on disk, what the window says
// before and after, the name of the output, and a merge that fails.

#include "merge/Merge.h"
#include "runtime/Folders.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/FormLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

PackSpec SpecA()
{
    return {{{{"a1", "xx"}}, {{"a2", "y"}}, {{"a3", "zzz"}}}};
}

PackSpec SpecB()
{
    return {{{{"b1", "1"}, {"b2", "22"}}, {}, {{"b3", "\x80\xff"}}}};
}

PackSpec SpecC()
{
    return {{{}, {{"c1", "c"}, {"c2", ""}}, {}}};
}

// The pack that merging packs of these packSpecs writes: all easy tracks in
// order, then all medium, then all hard.
std::string MergedSpecs(const std::vector<PackSpec>& packSpecs)
{
    PackSpec all;
    for (const PackSpec& packSpec : packSpecs)
        for (TrackLevel level : TrackLevels)
            for (const TrackSpec& track : packSpec[LevelIndex(level)])
                all[LevelIndex(level)].push_back(track);
    return BuildPack(all);
}

// What one showing of the Saving window looked like.
struct Showing
{
    // At its first paint, before the merge could have run.
    QString firstText;
    bool firstOkEnabled = true;
    bool outputExistedAtFirstPaint = true;
    bool mainWindowBlocked = false;
    // When it was done.
    QString text;
    QString title;
    bool okEnabled = false;
};

// Presses Browse, answers the save dialog with name and watches the Saving
// window until "Ok" can be pressed, then presses it.
Showing Browse(Program& program, const QString& name, const std::string& output)
{
    Showing showing;
    bool painted = false;
    auto* label = program.form3->findChild<QLabel*>("Label2");
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");

    // Form3's own paint comes first; its label paints in the same pass.
    struct PaintSpy : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } spy;
    spy.onPaint = [&] {
        if (painted)
            return;
        painted = true;
        showing.firstText = label->text();
        showing.firstOkEnabled = ok->isEnabled();
        showing.outputExistedAtFirstPaint = FileExists(output);
        showing.mainWindowBlocked = QApplication::activeModalWidget() == program.form3.get();
    };
    program.form3->installEventFilter(&spy);

    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) {
            showing.text = label->text();
            showing.title = program.form3->windowTitle();
            showing.okEnabled = ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    program.dialogs.saveAnswers.push_back(name);
    program.Click("Button3");
    program.form3->removeEventFilter(&spy);
    if (!watcher.Acted())
        showing.text = "(never finished)";
    return showing;
}

// The engine's own result for the packs, in a folder of its own.
std::string EngineResult(const std::vector<std::string>& packs)
{
    TempFolder temp;
    CollectionState state;
    state.OutputPath = temp.File("expected.lvk");
    const WorkFolders folders = WorkFoldersUnder(temp.File("work"));
    PrepareWorkFolders(folders);
    BuildMergedPack(packs, folders, state);
    return ReadFileBytes(state.OutputPath);
}

} // namespace

class SaveFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void savingWindowAtStartUp();
    void browseWritesTheMergedPack();
    void mergeFollowsTheReorderedList();
    void failedMergeSaysSo();
    void outputName_data();
    void outputName();
};

void SaveFlowTest::savingWindowAtStartUp()
{
    Program program;
    TForm3& form = *program.form3;
    QCOMPARE(form.windowTitle(), QString("Saving..."));
    QCOMPARE(form.size(), InsideSize(265, 135));
    QCOMPARE(form.maximumSize(), InsideSize(265, 135));
    QCOMPARE(form.minimumSize(), QSize(0, 0));
    QCOMPARE(form.pos(), QPoint(508, 414));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    auto* label = form.findChild<QLabel*>("Label2");
    auto* ok = form.findChild<QAbstractButton*>("Button1");
    QCOMPARE(label->text(), QString("Please wait..."));
    QCOMPARE(label->pos(), QPoint(85, 16));
    QVERIFY(label->font().bold());
    QCOMPARE(ok->text(), QString("Ok"));
    QCOMPARE(ok->geometry(), QRect(88, 64, 75, 25));
    QVERIFY(!ok->isEnabled());
}

void SaveFlowTest::browseWritesTheMergedPack()
{
    Program program;
    const QString a = program.WritePack("a.lvk", BuildPack(SpecA()));
    const QString b = program.WritePack("b.lvk", BuildPack(SpecB()));
    program.Add(b);
    program.Add(a);
    program.Add(b);
    const QStringList listed = program.Listed();
    const QStringList totals = program.Totals();

    const std::string output = program.temp.File("out.lvk");
    const Showing first = Browse(program, QString::fromStdString(program.temp.File("out")), output);
    QCOMPARE(first.firstText, QString("Please wait..."));
    QVERIFY(!first.firstOkEnabled);
    QVERIFY(!first.outputExistedAtFirstPaint);
    QVERIFY(first.mainWindowBlocked);
    QCOMPARE(first.text, QString("  Save ok!"));
    QCOMPARE(first.title, QString("Save ok"));
    QVERIFY(first.okEnabled);
    QVERIFY(!program.form3->isVisible());
    QVERIFY(program.dialogs.errors.empty());

    // List order, byte for byte, as the engine writes it on its own.
    const std::vector<std::string> packs = {b.toStdString(), a.toStdString(), b.toStdString()};
    const std::string merged = ReadFileBytes(output);
    QCOMPARE(merged, EngineResult(packs));
    QCOMPARE(merged, MergedSpecs({SpecB(), SpecA(), SpecB()}));
    QCOMPARE(program.Listed(), listed);
    QCOMPARE(program.Totals(), totals);

    // The same merge again at once: the window starts afresh and the output
    // is replaced.
    WriteFileBytes(output, "stale");
    const Showing second = Browse(program, QString::fromStdString(output), output);
    QCOMPARE(second.firstText, QString("Please wait..."));
    QVERIFY(!second.firstOkEnabled);
    QCOMPARE(second.text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(output), merged);
}

void SaveFlowTest::mergeFollowsTheReorderedList()
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(SpecA())),
                 program.WritePack("b.lvk", BuildPack(SpecB())),
                 program.WritePack("c.lvk", BuildPack(SpecC()))});

    // c dragged to the top, then b moved up past a.
    program.Select({2});
    const auto dragged = program.DragSelected();
    QCOMPARE(program.DropOnList(*dragged, program.RowPoint(0, false)), Qt::MoveAction);
    program.Select({2});
    QTest::keyClick(program.List(), Qt::Key_Up, Qt::ControlModifier);

    const std::string output = program.temp.File("out.lvk");
    QCOMPARE(Browse(program, QString::fromStdString(output), output).text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(output), MergedSpecs({SpecC(), SpecB(), SpecA()}));
    QVERIFY(program.dialogs.errors.empty());
}

void SaveFlowTest::failedMergeSaysSo()
{
    Program program;
    program.Add(program.WritePack("a.lvk", BuildPack(SpecA())));
    const std::string good = program.temp.File("good.lvk");
    QCOMPARE(Browse(program, QString::fromStdString(good), good).text, QString("  Save ok!"));

    // Into a folder that is not there, after a merge that went well.
    const std::string missing = program.temp.File("missing/out.lvk");
    const Showing failed = Browse(program, QString::fromStdString(missing), missing);
    QCOMPARE(failed.firstText, QString("Please wait..."));
    QCOMPARE(failed.text, QString("  Save failed!"));
    QCOMPARE(failed.title, QString("Save failed"));
    QVERIFY(failed.okEnabled);
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QVERIFY(!program.dialogs.errors[0].text.isEmpty());
    QVERIFY2(program.dialogs.errors[0].detail.contains("missing"),
             qPrintable(program.dialogs.errors[0].detail));
    QCOMPARE(program.Totals(), QStringList({"1", "1", "1", "3", "1"}));
}

void SaveFlowTest::outputName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("new name") << "out"
                              << "out.lvk";
    QTest::newRow("existing pack") << "out.lvk"
                                   << "out.lvk";
    QTest::newRow("upper case") << "out.LVK"
                                << "out.LVK";
    QTest::newRow("other extension") << "out.lvk.bak"
                                     << "out.lvk.bak.lvk";
}

void SaveFlowTest::outputName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    Program program;
    program.Add(program.WritePack("a.lvk", BuildPack(SpecA())));
    const std::string output = program.temp.File(written.toStdString());
    Browse(program, QString::fromStdString(program.temp.File(chosen.toStdString())), output);
    QCOMPARE(program.state.OutputPath, output);
    QCOMPARE(ReadFileBytes(output), BuildPack(SpecA()));
    QVERIFY(!FileExists(output + ".lvk"));
}

QTEST_MAIN(SaveFlowTest)
#include "SaveFlowTest.moc"
