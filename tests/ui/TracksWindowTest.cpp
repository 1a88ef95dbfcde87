// The Tracks window and the choice it makes: its rows and names, the choice
// kept per listed item and what the list and the totals say of it, "Leave out
// repeats", and the merged pack, compared with what trackmint-cli merge
// writes for the same --exclude and --unique.

#include "ui/TracksWindow.h"

#include "merge/Merge.h"
#include "merge/Selection.h"
#include "merge/TrackChoice.h"
#include "tests/ui/ProgramFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// "Трасса" in Windows-1251.
const std::string Trassa = "\xD2\xF0\xE0\xF1\xF1\xE0";

// Easy: Трасса, b, Трасса again with the same data, Трасса with other data;
// medium: m1; hard: none.
std::string CyrillicPack()
{
    return BuildPack(
        {{{{Trassa, "abc"}, {"b", "12"}, {Trassa, "abc"}, {Trassa, "xyz"}}, {{"m1", "m"}}, {}}});
}

// Opens the Tracks window of the item at row with a double click, lets act
// work in it, and tells whether it opened.
bool OpenTracks(Program& program, int row, const std::function<void(TracksWindow&)>& act)
{
    ModalWatcher watcher([](QWidget* window) { return qobject_cast<TracksWindow*>(window); },
                         [&](QWidget* window) { act(*qobject_cast<TracksWindow*>(window)); });
    // The press and release that come before a double click, as the window
    // system sends them.
    const QPoint at = program.RowPoint(row, false);
    QTest::mouseClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    return watcher.Acted();
}

QModelIndex Cell(TracksWindow& window, int row, int column)
{
    return window.Table().index(row, column);
}

QString Text(TracksWindow& window, int row, int column)
{
    return Cell(window, row, column).data().toString();
}

void LeaveOut(TracksWindow& window, const std::vector<int>& rows)
{
    for (int row : rows)
        QVERIFY(window.Table().setData(Cell(window, row, TrackTable::LevelColumn), Qt::Unchecked,
                                       Qt::CheckStateRole));
}

void Press(TracksWindow& window, const char* name)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == QString::fromLatin1(name)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(name);
}

// Presses Browse, answers the save dialog with output and presses "Ok" once
// the merge is over; false when no Saving window came.
bool Save(Program& program, const std::string& output)
{
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");
    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) { QTest::mouseClick(ok, Qt::LeftButton); });
    program.dialogs.saveAnswers.push_back(QString::fromStdString(output));
    program.Click("Button3");
    return watcher.Acted();
}

// What trackmint-cli merge writes of packs with these --exclude rules and,
// with unique, --unique.
std::string CommandLineMerge(const TempFolder& temp, const std::vector<std::string>& packs,
                             const std::vector<std::string>& rules, bool unique)
{
    const std::string output = temp.File("expected.lvk");
    std::vector<ExcludeRule> parsed;
    for (const std::string& rule : rules)
        parsed.push_back(ParseExcludeRule(rule));
    MergePlan plan = PlanMerge(packs, output);
    const TrackSelection selection(parsed, TrackCounts(plan));
    ChooseTracks(plan, {parsed.empty() ? TrackFilter() : KeepUnselected(selection), unique});
    const WorkFolders folders = WorkFoldersUnder(temp.File("expected-work"));
    PrepareWorkFolders(folders);
    RunMergePlan(plan, folders);
    return ReadFileBytes(output);
}

QCheckBox* RepeatsBox(const Program& program)
{
    return program.Control<QCheckBox>("CheckBox1");
}

} // namespace

class TracksWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndNames();
    void enterOpensAndUnreadablePackDoesNot();
    void leavingTracksOut();
    void cancelDropsTheChange();
    void twoListingsOfOnePack();
    void leaveOutRepeats();
    void packChangedAfterChoosing();
};

void TracksWindowTest::rowsAndNames()
{
    Program program;
    program.Add(program.WritePack("cyr.lvk", CyrillicPack()));
    QTRY_VERIFY(program.form1->HashingDone());

    const bool opened = OpenTracks(program, 0, [](TracksWindow& window) {
        QCOMPARE(window.windowTitle(), QString("Tracks of cyr.lvk"));
        TrackTable& table = window.Table();
        QCOMPARE(table.rowCount(), 5);
        QStringList headers;
        for (int column = 0; column < table.columnCount(); ++column)
            headers << table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, QStringList({"Level", "#", "Name", "Size"}));

        auto* pages = window.findChild<QComboBox*>("NamesIn");
        QStringList offered;
        for (int i = 0; i < pages->count(); ++i)
            offered << pages->itemText(i);
        QCOMPARE(offered, QStringList({"System", "UTF-8", "Windows-1251", "Windows-1252", "KOI8-R",
                                       "CP866"}));
        pages->setCurrentText("Windows-1251");
        const QString trassa = QString::fromUtf8("Трасса");
        const QStringList expected[] = {{"Easy", "1", trassa, "3"},
                                        {"Easy", "2", "b", "2"},
                                        {"Easy", "3", trassa, "3"},
                                        {"Easy", "4", trassa, "3"},
                                        {"Medium", "1", "m1", "1"}};
        for (int row = 0; row < 5; ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << Text(window, row, column);
            QCOMPARE(cells, expected[row]);
            QCOMPARE(Cell(window, row, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                     QVariant(Qt::Checked));
        }
        // Only the third repeats a track: the fourth has other data.
        for (int row = 0; row < 5; ++row)
            QCOMPARE(Cell(window, row, TrackTable::NameColumn).data(Qt::ToolTipRole).isValid(),
                     row == 2);
        QCOMPARE(Cell(window, 2, TrackTable::NameColumn).data(Qt::ToolTipRole).toString(),
                 QString("Repeats track 1 of this level: same name and data"));
        QCOMPARE(Cell(window, 2, TrackTable::NameColumn).data(Qt::ForegroundRole),
                 QVariant(QColor(Qt::gray)));

        pages->setCurrentText("UTF-8");
        QCOMPARE(Text(window, 0, TrackTable::NameColumn),
                 QString("\\xD2\\xF0\\xE0\\xF1\\xF1\\xE0"));
        pages->setCurrentText("KOI8-R");
        QCOMPARE(Text(window, 0, TrackTable::NameColumn), QString::fromUtf8("рПЮЯЯЮ"));
        Press(window, "Cancel");
    });
    QVERIFY(opened);
    QVERIFY(program.dialogs.errors.empty());
}

void TracksWindowTest::enterOpensAndUnreadablePackDoesNot()
{
    Program program;
    const QString path = program.WritePack("a.lvk", PackA());
    program.Add(path);
    program.Select({0});

    ModalWatcher watcher([](QWidget* window) { return qobject_cast<TracksWindow*>(window); },
                         [](QWidget* window) { window->close(); });
    QTest::keyClick(program.List(), Qt::Key_Return);
    QVERIFY(watcher.Acted());

    QVERIFY(QFile::remove(path));
    const bool opened = OpenTracks(program, 0, [](TracksWindow& window) { window.close(); });
    QVERIFY(!opened);
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].text, QString("File not found"));
    QCOMPARE(program.Listed(), QStringList({path}));
}

void TracksWindowTest::leavingTracksOut()
{
    Program program;
    const QString a = program.WritePack("a.lvk", CyrillicPack());
    const QString b = program.WritePack("b.lvk", PackB());
    program.Add({a, b});
    QCOMPARE(program.Totals(), QStringList({"4", "1", "3", "8", "2"}));

    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {1, 4});
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a + " (2 left out)", b}));
    QCOMPARE(program.List()->item(0)->toolTip(),
             QString("Easy: 3 of 4\nMedium: 0 of 1\nHard: 0 of 0\nSize: %1 bytes")
                 .arg(CyrillicPack().size()));
    QCOMPARE(program.Totals(), QStringList({"3", "0", "3", "6", "2"}));

    // Opened again, the window shows the choice kept.
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        QCOMPARE(Cell(window, 1, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        QCOMPARE(Cell(window, 0, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));
        Press(window, "Ok");
    }));

    const std::string output = program.temp.File("out.lvk");
    QVERIFY(Save(program, output));
    QVERIFY(program.dialogs.errors.empty());
    const std::string merged = ReadFileBytes(output);
    QVERIFY(merged == BuildPack({{{{Trassa, "abc"}, {Trassa, "abc"}, {Trassa, "xyz"}},
                                  {},
                                  {{"b1", "1"}, {"b2", "22"}, {"b3", "333"}}}}));
    QVERIFY(merged == CommandLineMerge(program.temp, {a.toStdString(), b.toStdString()},
                                       {"1:easy:2", "1:medium:1"}, false));

    // Delete takes away what the item added.
    program.Select({0});
    program.Click("Button1");
    QCOMPARE(program.Totals(), QStringList({"0", "0", "3", "3", "1"}));
}

void TracksWindowTest::cancelDropsTheChange()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    program.Add(a);
    const QString toolTip = program.List()->item(0)->toolTip();
    const QStringList totals = program.Totals();

    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0, 1});
        Press(window, "Cancel");
    }));
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.List()->item(0)->toolTip(), toolTip);
    QCOMPARE(program.Totals(), totals);
    QVERIFY(!program.form1->Choice().Keep);

    // Leaving out and taking back in again is no choice either.
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0});
        QVERIFY(window.Table().setData(Cell(window, 0, TrackTable::LevelColumn), Qt::Checked,
                                       Qt::CheckStateRole));
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.List()->item(0)->toolTip(), toolTip);
    QVERIFY(!program.form1->Choice().Keep);
}

void TracksWindowTest::twoListingsOfOnePack()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    program.Add({a, a});
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0});
        Press(window, "Ok");
    }));
    QVERIFY(OpenTracks(program, 1, [](TracksWindow& window) {
        // The second listing has a choice of its own.
        QCOMPARE(Cell(window, 0, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));
        LeaveOut(window, {1, 2});
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a + " (1 left out)", a + " (2 left out)"}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "2"}));

    const std::string output = program.temp.File("out.lvk");
    QVERIFY(Save(program, output));
    QVERIFY(ReadFileBytes(output) ==
            BuildPack({{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}}));
    QVERIFY(ReadFileBytes(output) == CommandLineMerge(program.temp,
                                                      {a.toStdString(), a.toStdString()},
                                                      {"1:easy:1", "2:medium:1-2"}, false));
}

void TracksWindowTest::leaveOutRepeats()
{
    Program program;
    QVERIFY(!RepeatsBox(program)->isChecked());
    const QString a = program.WritePack("a.lvk", CyrillicPack());
    const QString b = program.WritePack("b.lvk", CyrillicPack());
    const QString c = program.WritePack("c.lvk", PackA());
    program.Add({a, b, c});
    QTRY_VERIFY(program.form1->HashingDone());
    QCOMPARE(program.Totals(), QStringList({"9", "4", "0", "13", "3"}));

    // a repeats its first track once, and b repeats a throughout.
    RepeatsBox(program)->click();
    QCOMPARE(program.Totals(), QStringList({"4", "3", "0", "7", "3"}));
    const std::string output = program.temp.File("out.lvk");
    const std::vector<std::string> packs = {a.toStdString(), b.toStdString(), c.toStdString()};
    QVERIFY(Save(program, output));
    QVERIFY(ReadFileBytes(output) == CommandLineMerge(program.temp, packs, {}, true));
    QVERIFY(ReadFileBytes(output) ==
            BuildPack({{{{Trassa, "abc"}, {"b", "12"}, {Trassa, "xyz"}, {"a1", "xx"}},
                        {{"m1", "m"}, {"a2", "y"}, {"a3", "zzz"}},
                        {}}}));

    // A left-out track is no first copy: its repeat in b is written.
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0, 2});
        Press(window, "Ok");
    }));
    QCOMPARE(program.Totals(), QStringList({"4", "3", "0", "7", "3"}));
    QVERIFY(Save(program, output));
    QVERIFY(ReadFileBytes(output) ==
            BuildPack({{{{"b", "12"}, {Trassa, "xyz"}, {Trassa, "abc"}, {"a1", "xx"}},
                        {{"m1", "m"}, {"a2", "y"}, {"a3", "zzz"}},
                        {}}}));
    QVERIFY(ReadFileBytes(output) == CommandLineMerge(program.temp, packs, {"1:easy:1,3"}, true));

    RepeatsBox(program)->click();
    QCOMPARE(program.Totals(), QStringList({"7", "4", "0", "11", "3"}));
}

void TracksWindowTest::packChangedAfterChoosing()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    program.Add(a);
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {1});
        Press(window, "Ok");
    }));
    const std::string output = program.temp.File("out.lvk");

    // Other data, the same number of tracks per level: the choice still fits
    // and the merge writes what the pack holds now.
    WriteFileBytes(a.toStdString(),
                   BuildPack({{{{"n1", "new"}}, {{"n2", "2"}, {"n3", "33"}}, {}}}));
    QVERIFY(Save(program, output));
    QVERIFY(program.dialogs.errors.empty());
    QVERIFY(ReadFileBytes(output) == BuildPack({{{{"n1", "new"}}, {{"n3", "33"}}, {}}}));

    // A medium track fewer: the choice no longer fits, and nothing is merged.
    WriteFileBytes(a.toStdString(), BuildPack({{{{"n1", "new"}}, {{"n2", "2"}}, {}}}));
    QVERIFY(!Save(program, output));
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].text,
             QString("The pack has changed since its tracks were chosen. Choose them again "
                     "before saving."));
    QCOMPARE(program.dialogs.errors[0].detail, a);
    QVERIFY(ReadFileBytes(output) == BuildPack({{{{"n1", "new"}}, {{"n3", "33"}}, {}}}));

    // Opening the window reads it again, and a choice that no longer fits
    // starts over with every track kept.
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        QCOMPARE(window.Table().rowCount(), 2);
        QCOMPARE(Cell(window, 1, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.Totals(), QStringList({"1", "1", "0", "2", "1"}));
}

QTEST_MAIN(TracksWindowTest)
#include "TracksWindowTest.moc"
