// The Tracks window and the choice it makes: its rows and names, the choice
// kept per listed item and what the list and the totals say of it, "Leave out
// repeats", and the merged pack, compared with what trackmint-cli merge
// writes for the same --exclude and --unique.

#include "ui/TracksWindow.h"

#include "merge/Merge.h"
#include "merge/Selection.h"
#include "merge/TrackChoice.h"
#include "merge/TrackFolder.h"
#include "runtime/CodePage.h"
#include "tests/ui/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// "Трасса" in Windows-1251.
const std::string Trassa = "\xD2\xF0\xE0\xF1\xF1\xE0";

// Easy: Трасса, b, Трасса again with the same data, Трасса with other data;
// medium: m1; hard: none.
std::string CyrillicPack()
{
    // Worked pack: four easy tracks, one medium, no hard. The third easy track repeats the first
    // in both name and data, while the fourth shares only the name, which the repeat marks tell
    // apart.
    return BuildPack(
        {{{{Trassa, "abc"}, {"b", "12"}, {Trassa, "abc"}, {Trassa, "xyz"}}, {{"m1", "m"}}, {}}});
}

// Opens the Tracks window of the item at row with a double click, lets act
// work in it, and tells whether it opened.
bool OpenTracks(Program& program, int row, const std::function<void(TracksWindow&)>& act)
{
    // Once every name is read, as the rows are compared.
    ModalWatcher watcher(
        [](QWidget* window) {
            // The watcher acts only on a Tracks window that has finished reading, so act always
            // sees every row.
            const auto* tracks = qobject_cast<TracksWindow*>(window);
            return tracks != nullptr && !tracks->Busy();
        },
        [&](QWidget* window) { act(*qobject_cast<TracksWindow*>(window)); });
    // The press and release that come before a double click, as the window
    // system sends them.
    const QPoint at = program.RowPoint(row, false);
    QTest::mouseClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    // False when no Tracks window appeared, as happens for a pack that can no longer be read.
    return watcher.Acted();
}

QModelIndex Cell(TracksWindow& window, int row, int column)
{
    // Cells are read from the window's table model rather than the view, so rows the view hides
    // can still be reached.
    return window.Table().index(row, column);
}

QString CellText(TracksWindow& window, int row, int column)
{
    return Cell(window, row, column).data().toString();
}

void LeaveOut(TracksWindow& window, const std::vector<int>& rows)
{
    // A track is left out by unchecking the check state of its Level cell; the test fails if the
    // model refuses the change.
    for (int row : rows)
        QVERIFY(window.Table().setData(Cell(window, row, TrackTable::LevelColumn), Qt::Unchecked,
                                       Qt::CheckStateRole));
}

void Press(TracksWindow& window, const char* name)
{
    // Buttons are found by their visible text, so "Ok" and "Cancel" must match exactly; a name
    // that matches no button fails the test with that name.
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
    // Looked up before Browse is pressed so the watcher can click Ok only once the Saving window
    // shows it enabled.
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");
    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) { QTest::mouseClick(ok, Qt::LeftButton); });
    program.dialogs.saveAnswers.push_back(QString::fromStdString(output));
    program.Click("Button3");
    // False when the Saving window never appeared, as when an error or refused question stops
    // Browse before the merge.
    return watcher.Acted();
}

// What trackmint-cli merge writes of packs with these --exclude rules and,
// with unique, --unique.
std::string CommandLineMerge(const TempFolder& temp, const std::vector<std::string>& packs,
                             const std::vector<std::string>& rules, bool unique)
{
    // The command-line merge writes expected.lvk and uses its own work folder in the same
    // temporary folder, so the window's output is left alone.
    const std::string output = temp.File("expected.lvk");
    std::vector<ExcludeRule> parsed;
    for (const std::string& rule : rules)
        parsed.push_back(ParseExcludeRule(rule));
    // Rules are parsed as --exclude would parse them and checked against the plan's track counts.
    // With no rules every track is kept. Rule "1:easy:2" names pack 1, easy track 2, counted from
    // 1.
    MergePlan plan = PlanMerge(packs, output);
    const TrackSelection selection(parsed, TrackCounts(plan));
    ChooseTracks(plan, {parsed.empty() ? TrackFilter() : KeepUnselected(selection), unique});
    const WorkFolders folders = WorkFoldersUnder(temp.File("expected-work"));
    PrepareWorkFolders(folders);
    RunMergePlan(plan, folders);
    return ReadFileBytes(output);
}

// Easy a; hard h1, h2, h3, and the same cut inside the block of h2, so that
// h2 ends past the end of the file and h3 starts past it.
const PackContent Hard3 = {{{{"a", "aaaa"}}, {}, {{"h1", "1111"}, {"h2", "2222"}, {"h3", "3333"}}}};

std::string CutPack()
{
    // The cut is taken from a whole pack built from Hard3, so the easy track and h1 stay whole
    // while h2 and h3 lose their data.
    const std::string whole = BuildPack(Hard3);
    return whole.substr(0, whole.size() - 6);
}

// n easy tracks named "Трасса 1" and on and "Город 1" and on in turn, in
// Windows-1251, each with data of its own.
std::string Cyrillic1251Pack(int n)
{
    const std::string gorod = "\xC3\xEE\xF0\xEE\xE4";
    std::vector<TrackContent> tracks;
    // Even i gets the Trassa name and odd i the other name. The number is i / 2 + 1, so i = 0 and
    // i = 1 are both numbered 1 and i = 2 is Trassa 2. Data "data<i>" makes no two tracks repeat.
    for (int i = 0; i < n; ++i)
        tracks.push_back({(i % 2 == 0 ? Trassa : gorod) + " " + std::to_string(i / 2 + 1),
                          "data" + std::to_string(i)});
    return BuildPack({{tracks, {}, {}}});
}

// Selects rows and chooses "Export..." with folder as the folder.
void Export(Program& program, TracksWindow& window, const std::vector<int>& rows,
            const std::string& folder)
{
    // Clearing first makes rows the whole selection; an empty rows list leaves nothing selected,
    // which the export treats as every track.
    window.View()->clearSelection();
    for (int row : rows)
        window.View()->selectionModel()->select(
            Cell(window, row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The folder answer is queued before the action triggers, since the folder dialog takes its
    // answer from this queue.
    program.dialogs.folderAnswers.push_back(QString::fromStdString(folder));
    auto* action = window.View()->findChild<QAction*>("Export");
    QVERIFY(action != nullptr);
    action->trigger();
}

// Holds an export after its first track until released or stopped.
struct HeldExport
{
    // Both flags are atomic because the runner sets written and reads release on the export worker
    // while the test thread reads one and sets the other.
    std::atomic<bool> written{false};
    std::atomic<bool> release{false};

    void Hold(TracksWindow& window)
    {
        window.Exporter().SetRunner(
            [this](const std::string& pack, const std::string& folder, ExtractOptions options) {
                // The stop token is copied out of options before it is handed to ExtractPack, so
                // the progress callback can still see a stop request.
                const std::stop_token stop = options.Stop;
                options.Progress = [this, stop](int64_t done, int64_t) {
                    // A report with nothing done passes at once, so the hold starts only after a
                    // track has been written. For example, done 0 returns, and the next report
                    // with done above 0 blocks.
                    if (done == 0)
                        return;
                    written = true;
                    // Polls every millisecond until the test sets release or the window requests a
                    // stop; the stop check lets closing the window end the hold.
                    while (!release && !stop.stop_requested())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                };
                ExtractPack(pack, folder, options);
            });
    }
};

QCheckBox* RepeatsBox(const Program& program)
{
    // The main window's "Leave out repeats" box.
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
    void damagedTracks();
    void rescuedMerge();
    void namesInTheirOwnPage();
    void manyTracksAtOnce();
    void findAndKeeping();
    void repeatsAcrossPacks();
    void typingWhileFinding();
    void closedWhileReading();
    void exportTracks();
    void exportRunsOnAWorker();
};

void TracksWindowTest::rowsAndNames()
{
    Program program;
    program.Add(program.WritePack("cyr.lvk", CyrillicPack()));
    // Repeat marks come from hashing, so the window is opened only after hashing is done.
    QTRY_VERIFY(program.form1->HashingDone());

    const bool opened = OpenTracks(program, 0, [](TracksWindow& window) {
        QCOMPARE(window.windowTitle(), QString("Tracks of cyr.lvk"));
        TrackTable& table = window.Table();
        // Five rows: the four easy tracks and the one medium track; the empty hard level adds
        // none.
        QCOMPARE(table.rowCount(), 5);
        QStringList headers;
        for (int column = 0; column < table.columnCount(); ++column)
            headers << table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, QStringList({"Level", "#", "Name", "Size"}));

        auto* pages = window.findChild<QComboBox*>("NamesIn");
        QStringList offered;
        for (int i = 0; i < pages->count(); ++i)
            offered << pages->itemText(i);
        // Every page the command line knows, after the system's.
        QCOMPARE(offered.size(), qsizetype(CodePage::Names().size() + 1));
        QVERIFY2(offered[0].startsWith("System ("), qPrintable(offered[0]));
        for (const char* page :
             {"UTF-8", "Windows-1251", "Windows-1252", "KOI8-R", "CP866", "ISO-8859-5"})
            QVERIFY2(offered.contains(page), page);
        // Changing the page rereads the names, so every change waits until the window is no longer
        // busy before reading cells.
        pages->setCurrentText("Windows-1251");
        QTRY_VERIFY(!window.Busy());
        const QString trassa = QString::fromUtf8("Трасса");
        const QStringList expected[] = {{"Easy", "1", trassa, "3 bytes"},
                                        {"Easy", "2", "b", "2 bytes"},
                                        {"Easy", "3", trassa, "3 bytes"},
                                        {"Easy", "4", trassa, "3 bytes"},
                                        {"Medium", "1", "m1", "1 byte"}};
        // Every row starts kept, and the track number restarts at 1 for each level, as the medium
        // row shows.
        for (int row = 0; row < 5; ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << CellText(window, row, column);
            QCOMPARE(cells, expected[row]);
            QCOMPARE(Cell(window, row, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                     QVariant(Qt::Checked));
        }
        // Only the third repeats a track: the fourth has other data.
        for (int row = 0; row < 5; ++row)
            QCOMPARE(Cell(window, row, TrackTable::NameColumn).data(Qt::ToolTipRole).isValid(),
                     row == 2);
        // The tooltip names the first copy by its number within the level, here track 1.
        QCOMPARE(Cell(window, 2, TrackTable::NameColumn).data(Qt::ToolTipRole).toString(),
                 QString("Repeats track 1 of this level: same name and data"));
        QCOMPARE(Cell(window, 2, TrackTable::NameColumn).data(Qt::ForegroundRole),
                 QVariant(QColor(Qt::gray)));

        pages->setCurrentText("UTF-8");
        QTRY_VERIFY(!window.Busy());
        // Under UTF-8 these bytes are not valid text, so the name cell shows each byte as a
        // backslash escape.
        QCOMPARE(CellText(window, 0, TrackTable::NameColumn),
                 QString("\\xD2\\xF0\\xE0\\xF1\\xF1\\xE0"));
        pages->setCurrentText("KOI8-R");
        QTRY_VERIFY(!window.Busy());
        // KOI8-R maps the same bytes to other letters, and the cell shows what that page gives.
        QCOMPARE(CellText(window, 0, TrackTable::NameColumn), QString::fromUtf8("рПЮЯЯЮ"));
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

    // Once every name is read, as the rows are compared.
    ModalWatcher watcher(
        [](QWidget* window) {
            const auto* tracks = qobject_cast<TracksWindow*>(window);
            return tracks != nullptr && !tracks->Busy();
        },
        [](QWidget* window) { window->close(); });
    // Return on the selected item opens the Tracks window just as a double click does.
    QTest::keyClick(program.List(), Qt::Key_Return);
    QVERIFY(watcher.Acted());

    // Once the file is gone the window does not open: a single "File not found" error is shown and
    // the item stays listed unchanged.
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
    // Totals read easy, medium, hard, all tracks and packs. CyrillicPack gives 4 easy and 1 medium
    // and PackB 3 hard, so 4, 1, 3, 8, 2.
    QCOMPARE(program.Totals(), QStringList({"4", "1", "3", "8", "2"}));

    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        // Rows 1 and 4 are easy track b and medium m1. After Ok the totals drop to 3, 0, 3, 6, 2
        // and the item says 2 left out.
        LeaveOut(window, {1, 4});
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a + " (2 left out)", b}));
    // The tooltip lists the path, kept of all for each level, and the pack's size in bytes.
    QCOMPARE(program.List()->item(0)->toolTip(),
             QString("%1\nEasy: 3 of 4\nMedium: 0 of 1\nHard: 0 of 0\nSize: %2 bytes")
                 .arg(a)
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
    // The merge writes a's kept easy tracks, then b's hard tracks; the repeat of Trassa abc is
    // still written because "Leave out repeats" is off.
    QVERIFY(merged == BuildPack({{{{Trassa, "abc"}, {Trassa, "abc"}, {Trassa, "xyz"}},
                                  {},
                                  {{"b1", "1"}, {"b2", "22"}, {"b3", "333"}}}}));
    // Rows 1 and 4 correspond to rules "1:easy:2" and "1:medium:1", indexes counted from 1 within
    // each level.
    QVERIFY(merged == CommandLineMerge(program.temp, {a.toStdString(), b.toStdString()},
                                       {"1:easy:2", "1:medium:1"}, false));

    // Delete takes away what the item added.
    program.Select({0});
    // Removing the item takes its 3 kept easy tracks and its pack out of the totals: 0, 0, 3, 3,
    // 1.
    program.Click("Button1");
    QCOMPARE(program.Totals(), QStringList({"0", "0", "3", "3", "1"}));
}

void TracksWindowTest::cancelDropsTheChange()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    program.Add(a);
    // Tooltip and totals are taken before the window opens, so Cancel can be shown to leave both
    // exactly as they were.
    const QString toolTip = program.List()->item(0)->toolTip();
    const QStringList totals = program.Totals();

    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0, 1});
        Press(window, "Cancel");
    }));
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.List()->item(0)->toolTip(), toolTip);
    QCOMPARE(program.Totals(), totals);
    // The request built for a merge keeps no tracks for this pack, so no choice was stored.
    QVERIFY(TracksIn(program.form1->Request({}).Packs.at(0).Keep) == 0);

    // Leaving out and taking back in again is no choice either.
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        LeaveOut(window, {0});
        QVERIFY(window.Table().setData(Cell(window, 0, TrackTable::LevelColumn), Qt::Checked,
                                       Qt::CheckStateRole));
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.List()->item(0)->toolTip(), toolTip);
    QVERIFY(TracksIn(program.form1->Request({}).Packs.at(0).Keep) == 0);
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
    // The first listing keeps only medium a2 and a3 and the second only easy a1, giving 1, 2, 0,
    // 3, 2.
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "2"}));

    const std::string output = program.temp.File("out.lvk");
    QVERIFY(Save(program, output));
    // The merge writes level by level: the easy level holds a1 from the second listing, the medium
    // level a2 and a3 from the first.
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
    // Easy 4 + 4 + 1 = 9, medium 1 + 1 + 2 = 4, no hard, 13 tracks in 3 packs.
    QCOMPARE(program.Totals(), QStringList({"9", "4", "0", "13", "3"}));

    // a repeats its first track once, and b repeats a throughout.
    RepeatsBox(program)->click();
    // Repeats left out: a keeps 3 easy, b none, c 1, so 4; medium keeps a's m1 once plus a2 and
    // a3, so 3; 7 in all.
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
        // Rows 0 and 2 of a are both Trassa abc. Leaving them out makes b's first Trassa abc the
        // first copy, so easy stays 4: a's b and xyz, b's Trassa abc, and c's a1.
        LeaveOut(window, {0, 2});
        Press(window, "Ok");
    }));
    QCOMPARE(program.Totals(), QStringList({"4", "3", "0", "7", "3"}));
    QVERIFY(Save(program, output));
    QVERIFY(ReadFileBytes(output) ==
            BuildPack({{{{"b", "12"}, {Trassa, "xyz"}, {Trassa, "abc"}, {"a1", "xx"}},
                        {{"m1", "m"}, {"a2", "y"}, {"a3", "zzz"}},
                        {}}}));
    // "1:easy:1,3" names a's easy tracks 1 and 3, the rows 0 and 2 left out here.
    QVERIFY(ReadFileBytes(output) == CommandLineMerge(program.temp, packs, {"1:easy:1,3"}, true));

    RepeatsBox(program)->click();
    // With the box off again, a keeps 2 easy, b 4 and c 1, so 7; medium is back to 4, for 11 in
    // all.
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
    // The choice leaves out medium track 2 by position, so after the rewrite n2 is left out and n3
    // written.
    QVERIFY(ReadFileBytes(output) == BuildPack({{{{"n1", "new"}}, {{"n3", "33"}}, {}}}));

    // A medium track fewer: the choice no longer fits, and nothing is merged.
    WriteFileBytes(a.toStdString(), BuildPack({{{{"n1", "new"}}, {{"n2", "2"}}, {}}}));
    // With one medium track fewer, Save gets no Saving window, one error names the pack in its
    // detail, and the earlier output stays as it was.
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
    // The new pack has 1 easy and 1 medium track, all kept: 1, 1, 0, 2, 1.
    QCOMPARE(program.Totals(), QStringList({"1", "1", "0", "2", "1"}));
}

void TracksWindowTest::damagedTracks()
{
    Program program;
    const QString sound = program.WritePack("sound.lvk", PackA());
    const QString cut = program.WritePack("cut.lvk", CutPack());
    program.Add(sound);
    program.Add(cut);
    QVERIFY(program.dialogs.errors.empty());

    // Only the item of the damaged pack carries an icon.
    QVERIFY(program.List()->item(0)->icon().isNull());
    QVERIFY(!program.List()->item(1)->icon().isNull());
    const QStringList lines = program.List()->item(1)->toolTip().split('\n');
    QCOMPARE(lines.first(), cut);
    // The tooltip ends with one line per damaged track, named by level and number from 1.
    QCOMPARE(lines.mid(lines.size() - 2),
             QStringList({"Damaged: hard 2: The track's data end past the end of the file.",
                          "Damaged: hard 3: The track's data start past the end of the file."}));

    // Kept in, the damaged tracks are named all together before Browse asks
    // for a name; Cancel there saves nothing.
    program.Click("Button3");
    // Browse asks a single question covering both damaged tracks, with "Leave them out" as the
    // only offered action.
    QCOMPARE(program.dialogs.questions.size(), size_t(1));
    QCOMPARE(program.dialogs.questions[0].text,
             QString("2 damaged tracks are kept and cannot be merged."));
    QCOMPARE(program.dialogs.questions[0].detail,
             cut + ": hard 2: The track's data end past the end of the file.\n" + cut +
                 ": hard 3: The track's data start past the end of the file.");
    QCOMPARE(program.dialogs.actions, QStringList({"Leave them out"}));
    // No save folder was asked for and the list is unchanged, so the unanswered question ended
    // Browse before a name was asked for.
    QVERIFY(program.dialogs.saveFolders.isEmpty());
    QVERIFY(program.dialogs.errors.empty());
    QCOMPARE(program.Listed(), QStringList({sound, cut}));

    QVERIFY(OpenTracks(program, 1, [](TracksWindow& window) {
        QCOMPARE(window.findChild<QLabel*>("Damaged")->text(),
                 QString("2 damaged tracks cannot be merged."));
        // Rows: easy a, hard h1, h2, h3.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(Cell(window, row, TrackTable::NameColumn).data(Qt::DecorationRole).isValid(),
                     row >= 2);
        // A damaged row's name tooltip gives the same level, number and reason as the item's
        // tooltip.
        QCOMPARE(Cell(window, 3, TrackTable::NameColumn).data(Qt::ToolTipRole).toString(),
                 QString("hard 3: The track's data start past the end of the file."));
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 4 of 4 tracks"));
        // "LeaveOutDamaged" unchecks just the two damaged rows, taking Keeping from 4 of 4 to 2 of
        // 4.
        window.findChild<QAbstractButton*>("LeaveOutDamaged")->click();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(Cell(window, row, TrackTable::LevelColumn).data(Qt::CheckStateRole),
                     QVariant(row >= 2 ? Qt::Unchecked : Qt::Checked));
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 2 of 4 tracks"));
        Press(window, "Ok");
    }));
    QCOMPARE(program.Listed(), QStringList({sound, cut + " (2 left out)"}));
}

// The merge of a pack whose damaged tracks are left out. The merge reads
// only the tracks it writes, so the rest is saved.
void TracksWindowTest::rescuedMerge()
{
    Program program;
    const QString sound = program.WritePack("sound.lvk", PackA());
    const QString cut = program.WritePack("cut.lvk", CutPack());
    program.Add(sound);
    program.Add(cut);
    QVERIFY(OpenTracks(program, 1, [](TracksWindow& window) {
        window.findChild<QAbstractButton*>("LeaveOutDamaged")->click();
        Press(window, "Ok");
    }));
    const std::string output = program.temp.File("out.lvk");
    QVERIFY(Save(program, output));
    QVERIFY(program.dialogs.errors.empty());
    QVERIFY(program.dialogs.questions.empty());
    // Expected output: easy a1 from sound then a from cut, medium a2 and a3 from sound, and only
    // h1 of cut's hard tracks, since h2 and h3 were left out.
    const std::string rescued = BuildPack(
        {{{{"a1", "xx"}, {"a", "aaaa"}}, {{"a2", "y"}, {"a3", "zzz"}}, {{"h1", "1111"}}}});
    QVERIFY(ReadFileBytes(output) == rescued);

    // The same through Browse's box: "Leave them out" leaves out what it
    // named, and the totals show it before the name is asked for.
    Program again;
    again.Add(again.WritePack("sound.lvk", PackA()));
    again.Add(again.WritePack("cut.lvk", CutPack()));
    // A single true answer makes the damaged-tracks question take "Leave them out".
    again.dialogs.confirmAnswers.push_back(true);
    const std::string second = again.temp.File("out.lvk");
    QVERIFY(Save(again, second));
    QCOMPARE(again.dialogs.questions.size(), size_t(1));
    QVERIFY(again.dialogs.errors.empty());
    // By the time Save returns, the cut pack's item already says 2 left out.
    QCOMPARE(again.Listed().at(1),
             QString::fromStdString(again.temp.File("cut.lvk")) + " (2 left out)");
    QVERIFY(ReadFileBytes(second) == rescued);
}

void TracksWindowTest::namesInTheirOwnPage()
{
    Program program;
    const QString cp1251 = program.WritePack("1251.lvk", Cyrillic1251Pack(40));
    const QString utf8 =
        program.WritePack("utf8.lvk", BuildPack({{{{"Трасса 1", "a"}, {"Город", "b"}}, {}, {}}}));
    program.Add({cp1251, utf8});

    const auto pageOf = [](TracksWindow& window) {
        return window.findChild<QComboBox*>("NamesIn")->currentText();
    };
    QVERIFY(OpenTracks(program, 0, [&](TracksWindow& window) {
        // Each pack opens in a page chosen from its own names: the Windows-1251 pack in
        // Windows-1251, the UTF-8 pack in UTF-8.
        QCOMPARE(pageOf(window), QString("Windows-1251"));
        QCOMPARE(CellText(window, 0, TrackTable::NameColumn), QString::fromUtf8("Трасса 1"));
        QCOMPARE(CellText(window, 1, TrackTable::NameColumn), QString::fromUtf8("Город 1"));
        // The page chosen here holds even though the window is cancelled, as the later open of
        // this pack shows.
        window.findChild<QComboBox*>("NamesIn")->setCurrentText("KOI8-R");
        Press(window, "Cancel");
    }));
    QVERIFY(OpenTracks(program, 1, [&](TracksWindow& window) {
        QCOMPARE(pageOf(window), QString("UTF-8"));
        QCOMPARE(CellText(window, 1, TrackTable::NameColumn), QString::fromUtf8("Город"));
        Press(window, "Ok");
    }));
    // The page chosen holds while the pack stays listed, moved or not.
    program.Select({1});
    // Ctrl+Up moves the UTF-8 pack to row 0, so row 1 is now the Windows-1251 pack, which must
    // still show KOI8-R.
    QTest::keyClick(program.List(), Qt::Key_Up, Qt::ControlModifier);
    QVERIFY(OpenTracks(program, 1, [&](TracksWindow& window) {
        QCOMPARE(pageOf(window), QString("KOI8-R"));
        Press(window, "Ok");
    }));
}

void TracksWindowTest::manyTracksAtOnce()
{
    Program program;
    program.Add(program.WritePack("many.lvk", Cyrillic1251Pack(30)));
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        QTableView* view = window.View();
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 30 of 30 tracks"));
        // Lists the rows whose check state is Checked, in row order.
        const auto kept = [&] {
            QList<int> rows;
            for (int row = 0; row < 30; ++row)
                if (Cell(window, row, 0).data(Qt::CheckStateRole) == QVariant(Qt::Checked))
                    rows << row;
            return rows;
        };
        const auto select = [&](const QList<int>& rows) {
            view->clearSelection();
            for (int row : rows)
                view->selectionModel()->select(Cell(window, row, 0), QItemSelectionModel::Select |
                                                                         QItemSelectionModel::Rows);
            // Setting the current index without changing the selection gives key presses a current
            // row inside the selection.
            view->selectionModel()->setCurrentIndex(Cell(window, rows.first(), 0),
                                                    QItemSelectionModel::NoUpdate);
        };
        QList<int> all;
        for (int row = 0; row < 30; ++row)
            all << row;

        // Space flips every selected row, and only those.
        select({2, 5, 9});
        QTest::keyClick(view, Qt::Key_Space);
        QList<int> rest = all;
        for (int row : {2, 5, 9})
            rest.removeOne(row);
        // Space unchecks rows 2, 5 and 9 only, so 30 − 3 = 27 are kept.
        QCOMPARE(kept(), rest);
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 27 of 30 tracks"));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(kept(), all);

        // So does a click on the check box of a selected row.
        select({3, 4, 7});
        const QRect cell = view->visualRect(Cell(window, 4, 0));
        const int box = view->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        // The x position lies a few pixels into row 4's first cell plus half the indicator width,
        // aiming at its check box.
        const QPoint onBox(cell.left() + 3 + box / 2, cell.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onBox);
        rest = all;
        for (int row : {3, 4, 7})
            rest.removeOne(row);
        QCOMPARE(kept(), rest);
        // The click flips all three selected rows and leaves the three-row selection as it was.
        QCOMPARE(view->selectionModel()->selectedRows().size(), qsizetype(3));

        // The context menu: the first two act on the selection.
        const auto act = [&](const char* name) {
            auto* action = view->findChild<QAction*>(name);
            QVERIFY2(action != nullptr, name);
            action->trigger();
        };
        QStringList texts;
        for (QAction* action : view->actions())
            texts << action->text();
        QCOMPARE(texts,
                 QStringList({"Keep", "Leave out", "Keep all", "Leave out all", "Export..."}));
        act("Keep");
        QCOMPARE(kept(), all);
        select({0, 1});
        act("LeaveOut");
        // Leaving out rows 0 and 1 keeps rows 2 to 29.
        QCOMPARE(kept(), all.mid(2));
        act("LeaveOutAll");
        QCOMPARE(kept(), QList<int>());
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 0 of 30 tracks"));
        act("KeepAll");
        QCOMPARE(kept(), all);
        select({0});
        act("LeaveOut");
        Press(window, "Ok");
    }));
    // section(' ', -3) takes the last three space-separated words of the first listed row.
    QCOMPARE(program.Listed().first().section(' ', -3), QString("(1 left out)"));
}

void TracksWindowTest::findAndKeeping()
{
    Program program;
    program.Add(program.WritePack("many.lvk", Cyrillic1251Pack(30)));
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        QTableView* view = window.View();
        auto* find = window.findChild<QLineEdit*>("Find");
        const auto shown = [&] {
            QStringList names;
            for (int row = 0; row < window.Table().rowCount(); ++row)
                if (!view->isRowHidden(row))
                    names << CellText(window, row, TrackTable::NameColumn);
            return names;
        };
        // Ignoring case, Cyrillic as well.
        find->setText(QString::fromUtf8("гОРОД 1"));
        QTRY_VERIFY(!window.Busy());
        // Of the 30 tracks, 15 carry the second name, numbered 1 to 15. The search, without regard
        // to case, matches numbers 1 and 10 to 15: seven rows.
        QCOMPARE(shown(), QStringList({QString::fromUtf8("Город 1"), QString::fromUtf8("Город 10"),
                                       QString::fromUtf8("Город 11"), QString::fromUtf8("Город 12"),
                                       QString::fromUtf8("Город 13"), QString::fromUtf8("Город 14"),
                                       QString::fromUtf8("Город 15")}));
        // A range selected among the rows found leaves the hidden ones be.
        view->selectAll();
        // Space with every row selected flips only the seven rows shown, so 30 − 7 = 23 stay kept.
        view->selectionModel()->setCurrentIndex(Cell(window, 1, 0), QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(window.findChild<QLabel*>("Keeping")->text(), QString("Keeping 23 of 30 tracks"));
        find->setText("no such track");
        QTRY_VERIFY(!window.Busy());
        QVERIFY(shown().isEmpty());
        find->clear();
        QTRY_VERIFY(!window.Busy());
        // Clearing the search shows all 30 rows again.
        QCOMPARE(shown().size(), qsizetype(30));
        Press(window, "Cancel");
    }));
}

void TracksWindowTest::repeatsAcrossPacks()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    const QString b =
        program.WritePack("b.lvk", BuildPack({{{}, {{"a3", "zzz"}, {"n", "q"}}, {}}}));
    program.Add({a, b});
    QTRY_VERIFY(program.form1->HashingDone());

    const auto check = [&](bool leaveOutRepeats) {
        QVERIFY(OpenTracks(program, 1, [&](TracksWindow& window) {
            const QModelIndex repeat = Cell(window, 0, TrackTable::NameColumn);
            QCOMPARE(repeat.data(Qt::ForegroundRole), QVariant(QColor(Qt::gray)));
            QCOMPARE(repeat.data(Qt::ToolTipRole).toString(),
                     QString("Repeats track 2 of this level in a.lvk: same name and data"));
            QVERIFY(!Cell(window, 1, TrackTable::NameColumn).data(Qt::ForegroundRole).isValid());
            // With "Leave out repeats" on, the repeat shows unchecked and Keeping falls to 1 of 2,
            // though the pack's own choice is untouched.
            QCOMPARE(Cell(window, 0, 0).data(Qt::CheckStateRole),
                     QVariant(leaveOutRepeats ? Qt::Unchecked : Qt::Checked));
            QCOMPARE(window.findChild<QLabel*>("Keeping")->text(),
                     QString(leaveOutRepeats ? "Keeping 1 of 2 tracks" : "Keeping 2 of 2 tracks"));
            Press(window, "Ok");
        }));
    };
    check(false);
    // With "Leave out repeats", every repeat shows as left out, and stays
    // in the pack's own choice.
    RepeatsBox(program)->click();
    check(true);
    // Neither item shows a left-out count, so pressing Ok stored no choice of its own for b.
    QCOMPARE(program.Listed(), QStringList({a, b}));
}

// "Track 0" and on, empty blocks.
std::string NamedTracks(int count)
{
    std::vector<TrackContent> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back({"Track " + std::to_string(i), ""});
    return BuildPack({{tracks, {}, {}}});
}

void TracksWindowTest::typingWhileFinding()
{
    Program program;
    program.Add(program.WritePack("many.lvk", NamedTracks(200'000)));
    QVERIFY(OpenTracks(program, 0, [](TracksWindow& window) {
        auto* find = window.findChild<QLineEdit*>("Find");
        // Each key comes before the Find of the one before has answered;
        // the rows are those of the last text only.
        QTest::keyClicks(find, "K 12");
        QTRY_VERIFY(!window.Busy());
        // 12, 120 to 129, and on to 120000 to 129999.
        QCOMPARE(window.Table().rowCount(), 11111);
        QCOMPARE(CellText(window, 0, TrackTable::NameColumn), QString("Track 12"));
        QCOMPARE(CellText(window, 11110, TrackTable::NameColumn), QString("Track 129999"));
        // Two backspaces leave "K ", which every "Track N" name contains, so all 200000 rows
        // return.
        QTest::keyClick(find, Qt::Key_Backspace);
        QTest::keyClick(find, Qt::Key_Backspace);
        QTRY_VERIFY(!window.Busy());
        QCOMPARE(window.Table().rowCount(), 200'000);
        Press(window, "Cancel");
    }));
}

void TracksWindowTest::closedWhileReading()
{
    Program program;
    // With 400000 tracks the window can still be reading when the watcher acts.
    program.Add(program.WritePack("many.lvk", NamedTracks(400'000)));
    // Starts true, so the check passes when the window had already finished reading before the
    // watcher acted.
    bool sawReading = true;
    ModalWatcher watcher([](QWidget* window) { return qobject_cast<TracksWindow*>(window); },
                         [&](QWidget* window) {
                             auto& tracks = *qobject_cast<TracksWindow*>(window);
                             if (tracks.Busy())
                                 sawReading = tracks.findChild<QLabel*>("Reading")->text() ==
                                              QString("Reading tracks...");
                             // Ok is pressed whether or not the window is still reading.
                             Press(tracks, "Ok");
                         });
    const QPoint at = program.RowPoint(0, false);
    QTest::mouseClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(program.List()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(watcher.Acted());
    QVERIFY(sawReading);
    // The window is gone, its worker with it; the list goes on as before.
    QTest::qWait(50);
    QCOMPARE(program.Listed().size(), qsizetype(1));
    // Ok pressed during reading stored no choice, so the item shows no left-out count.
    QVERIFY(!program.Listed().first().contains("left out"));
}

QTEST_MAIN(TracksWindowTest)
#include "TracksWindowTest.moc"

void TracksWindowTest::exportTracks()
{
    Program program;
    const QString a = program.WritePack("a.lvk", CyrillicPack());
    program.Add(a);
    const std::string chosen = program.temp.File("chosen");
    const std::string all = program.temp.File("all");
    const std::string busy = program.temp.File("busy");
    // The busy folder holds one file, so an export into it must be refused.
    std::filesystem::create_directory(busy);
    std::ofstream(busy + "/note.txt") << "x";

    QVERIFY(OpenTracks(program, 0, [&](TracksWindow& window) {
        // The window picks windows-1251 for this pack's names, the page the exports write names
        // in.
        QCOMPARE(window.NamesIn(), std::string("windows-1251"));
        // Each written on the worker, the window taking its end.
        for (const auto& [rows, folder] : std::vector<std::pair<std::vector<int>, std::string>>{
                 {{1, 3}, chosen}, {{}, all}, {{0}, busy}}) {
            // Each export waits until the exporter is no longer running before the next one
            // starts.
            Export(program, window, rows, folder);
            QTRY_VERIFY(!window.Exporter().Running());
        }
        window.close();
    }));

    // As extract writes the same tracks, the names in the page shown.
    ExtractOptions options;
    options.Encoding = "windows-1251";
    // Indexes here count from 0 within the easy level, so easy 1 and 3 are the same tracks as rows
    // 1 and 3.
    options.Keep = [](TrackLevel level, size_t index) {
        return level == TrackLevel::Easy && (index == 1 || index == 3);
    };
    ExtractPack(a.toStdString(), program.temp.File("expected"), options);
    const auto files = FolderFiles(chosen);
    // The chosen export holds three files, matching what extract writes for the same two tracks.
    QCOMPARE(files.size(), size_t(3));
    // Row 3 is written under the easy folder with its number from 1 and its name.
    QVERIFY(files.count("easy/4 \xD0\xA2\xD1\x80\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0.track") == 1);
    QVERIFY(files == FolderFiles(program.temp.File("expected")));

    // None selected exports every track.
    options.Keep = {};
    ExtractPack(a.toStdString(), program.temp.File("expected-all"), options);
    // With no rows selected, the export holds the same files as an extract of every track.
    QVERIFY(FolderFiles(all) == FolderFiles(program.temp.File("expected-all")));

    // A folder that holds something is refused, and left as it was.
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    // The single error's detail names the busy folder, and the folder still holds only its one
    // file.
    QVERIFY(program.dialogs.errors[0].detail.contains(QString::fromStdString(busy)));
    QCOMPARE(FolderFiles(busy).size(), size_t(1));
}

void TracksWindowTest::exportRunsOnAWorker()
{
    Program program;
    const QString a = program.WritePack("a.lvk", CyrillicPack());
    program.Add(a);
    const std::string done = program.temp.File("done");
    const std::string stopped = program.temp.File("stopped");
    bool tickedMeanwhile = false;
    bool statusMeanwhile = false;
    bool stillThere = false;

    QVERIFY(OpenTracks(program, 0, [&](TracksWindow& window) {
        auto* action = window.View()->findChild<QAction*>("Export");
        auto* status = window.findChild<QLabel*>("Reading");
        // The held runner replaces the window's export runner for both exports in this window.
        HeldExport held;
        held.Hold(window);
        Export(program, window, {}, done);
        // Waits until the worker has written a track and is held there.
        QTRY_VERIFY(held.written);
        // The window goes on with its events while the export runs.
        bool ticked = false;
        // A zero-delay timer firing while the export is held shows the window's event loop keeps
        // running.
        QTimer::singleShot(0, &window, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        tickedMeanwhile = window.Exporter().Running();
        // While running, the status reads "Exporting..." and the Export action is disabled; both
        // are restored once it ends.
        statusMeanwhile = status->text() == QString("Exporting...") && !action->isEnabled();
        // Releasing lets the held worker finish the rest of the pack.
        held.release = true;
        QTRY_VERIFY(!window.Exporter().Running());
        QCOMPARE(status->text(), QString());
        QVERIFY(action->isEnabled());

        // Closed while the next one runs: it stops, and its folder goes.
        held.release = false;
        held.written = false;
        Export(program, window, {}, stopped);
        QTRY_VERIFY(held.written);
        // The second export's folder exists while it is held; after Cancel closes the window it
        // must be gone.
        stillThere = std::filesystem::exists(stopped);
        Press(window, "Cancel");
    }));
    QVERIFY(tickedMeanwhile);
    QVERIFY(statusMeanwhile);
    QVERIFY(stillThere);
    QVERIFY(!std::filesystem::exists(stopped));
    QVERIFY(program.dialogs.errors.empty());

    ExtractOptions options;
    options.Encoding = "windows-1251";
    // The first export, with no rows selected, must hold every track, as extract writes them in
    // the same page.
    ExtractPack(a.toStdString(), program.temp.File("expected"), options);
    QVERIFY(FolderFiles(done) == FolderFiles(program.temp.File("expected")));
}
