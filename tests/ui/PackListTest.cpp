// The pack list: several packs per Add, drops from the file manager, packs
// named on the command line, moving
// packs by dragging and with Ctrl+Up/Ctrl+Down, deleting several with the
// Delete key, and what a pack's tooltip says.

#include "runtime/Folders.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/PackPaths.h"
#include "ui/ViewTexts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <filesystem>
#include <map>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// Easy 1 only.
std::string PackC()
{
    // An Easy level with a single entry and empty Medium and Hard levels: counts 1, 0, 0.
    return BuildPack({{{{"c1", "c"}}, {}, {}}});
}

QUrl FileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Puts the URLs into mime data the way a file manager's drag does; the caller owns the result and
// passes it by reference to DropOnList.
std::unique_ptr<QMimeData> UrlData(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Four packs a, b, c, d listed in this order.
struct FourPacks
{
    // Members are initialised in declaration order, so program exists before a to d are written
    // into its temporary folder. d holds the same bytes as a, so only its path tells them apart.
    Program program;
    QString a = program.WritePack("a.lvk", PackA());
    QString b = program.WritePack("b.lvk", PackB());
    QString c = program.WritePack("c.lvk", PackC());
    QString d = program.WritePack("d.lvk", PackA());

    // One Add with all four; since they are already in natural order, the list reads abcd.
    FourPacks() { program.Add({a, b, c, d}); }

    // The listed packs by their letters, as the merge will read them: from
    // each item's path data, in list order.
    QString Order() const
    {
        QString letters;
        // The first character of each file name: a path ending in /c.lvk gives c, so a list of a,
        // b, c, d reads abcd.
        for (const std::string& path : program.form1->ListedPacks())
            letters += QString::fromStdString(path).section('/', -1).at(0);
        return letters;
    }

    // Each item still shows its own path and carries its own counts.
    void CheckItemsKeptTheirData() const
    {
        // Counts by letter: PackA 1, 2, 0; PackB 0, 0, 3; PackC 1, 0, 0. at() uses the letter of
        // the item's own path, so an item that took another's counts fails.
        const std::map<QChar, LevelCounts> counts = {
            {'a', {1, 2, 0}}, {'b', {0, 0, 3}}, {'c', {1, 0, 0}}, {'d', {1, 2, 0}}};
        const QListWidget* list = program.List();
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem* item = list->item(row);
            // PathRole holds the path as UTF-8 bytes, which must equal the shown text.
            const QString path = QString::fromUtf8(item->data(TForm1::PathRole).toByteArray());
            QCOMPARE(item->text(), path);
            QCOMPARE(item->data(TForm1::CountsRole).value<LevelCounts>(),
                     counts.at(path.section('/', -1).at(0)));
        }
    }
};

} // namespace

// As in the main window test, each slot is one test case, and each case builds its own Program or
// FourPacks.
class PackListTest : public QObject
{
    Q_OBJECT

private slots:
    void addSeveralAtOnce();
    void dropPacks();
    void dropFolderAddsItsPacksInNaturalOrder();
    void dropLeavesOutWhatIsNotAPack();
    void openPacksNamedAtStart();
    void naturalOrder_data();
    void naturalOrder();
    void moveByDragging_data();
    void moveByDragging();
    void dragFromElsewhereMovesNothing();
    void moveWithCtrlUpAndDown();
    void deleteSeveral();
    void toolTip();
    void sizeText_data();
    void sizeText();
    void fiveBadFilesGiveOneBox_data();
    void fiveBadFilesGiveOneBox();
    void contextMenu();
    void listHasTheFocus();
};

void PackListTest::addSeveralAtOnce()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    const QString b = program.WritePack("b.lvk", PackB());
    const QString gone = QString::fromStdString(program.temp.File("gone.lvk"));
    const QString broken = program.WritePack("broken.lvk", Int32BE(0) + Int32BE(2));

    // Unreadable ones alone: reported in one box, a line each in the
    // natural order they are listed in, nothing listed, Browse stays off.
    program.Add({gone, broken});
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].text, QString("2 packs could not be added."));
    // The detail lines are sorted: broken.lvk comes before gone.lvk, though gone was given first.
    QCOMPARE(program.dialogs.errors[0].detail,
             broken + ": Read beyond end of file\n" + gone + ": File not found");
    QVERIFY(program.Listed().isEmpty());
    QCOMPARE(program.Totals(), QStringList({"", "", "", "", ""}));
    QVERIFY(!program.Control("Button3")->isEnabled());

    // In natural order, as a folder lists them, whatever order the dialog
    // gives; each counted as a single Add counts it, the unreadable one left
    // out.
    program.Add({b, gone, a, b});
    // A single failure is reported in the one-file form: the reason as text and the path as
    // detail, with no count.
    QCOMPARE(program.dialogs.errors.size(), size_t(2));
    QCOMPARE(program.dialogs.errors[1].text, QString("File not found"));
    QCOMPARE(program.dialogs.errors[1].detail, gone);
    QCOMPARE(program.Listed(), QStringList({a, b, b}));
    // a once and b twice: (1, 2, 0) + 2 × (0, 0, 3) = 1, 2, 6, then 9 tracks in 3 files.
    QCOMPARE(program.Totals(), QStringList({"1", "2", "6", "9", "3"}));
    QVERIFY(program.Control("Button3")->isEnabled());
    // Failures are reported as errors, not as notices.
    QVERIFY(program.dialogs.notices.empty());
}

void PackListTest::dropPacks()
{
    Program program;
    // Upper- and mixed-case extensions are still taken as packs.
    const QString a = program.WritePack("A.LVK", PackA());
    const QString b = program.WritePack("b.Lvk", PackB());
    const QString gone = QString::fromStdString(program.temp.File("gone.lvk"));

    // Added as a copy, so that the file manager never removes the files.
    const auto data = UrlData({FileUrl(a), FileUrl(gone), FileUrl(b)});
    // The drop point is the list's centre; DropOnList returns the action the list accepted.
    QCOMPARE(program.DropOnList(*data, program.List()->rect().center()), Qt::CopyAction);
    QCOMPARE(program.Listed(), QStringList({a, b}));
    // A counts 1, 2, 0 and b counts 0, 0, 3; gone is reported as an error and not listed.
    QCOMPARE(program.Totals(), QStringList({"1", "2", "3", "6", "2"}));
    QVERIFY(program.Control("Button3")->isEnabled());
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].detail, gone);
    QVERIFY(program.dialogs.notices.empty());

    // A drag that may only move the files is refused, and so is one without
    // files.
    QCOMPARE(program.DropOnList(*data, {5, 5}, Qt::MoveAction), Qt::IgnoreAction);
    QMimeData text;
    text.setText(a);
    // Plain text, even a pack's path, is not a drop of files.
    QCOMPARE(program.DropOnList(text, {5, 5}), Qt::IgnoreAction);
    QCOMPARE(program.Listed(), QStringList({a, b}));
}

void PackListTest::dropFolderAddsItsPacksInNaturalOrder()
{
    Program program;
    const std::string folder = program.temp.File("packs");
    std::filesystem::create_directories(folder + "/sub");
    for (const char* name : {"10.lvk", "2.lvk", "1.LVK", "sub/3.lvk"})
        program.WritePack(std::string("packs/") + name, PackC());
    // A .txt file inside a dropped folder is skipped quietly: no notice follows.
    program.WritePack("packs/notes.txt", "not a pack");
    program.WritePack("packs/x10b.lvk", PackB());
    program.WritePack("packs/x9b.lvk", PackA());
    const QString loose = program.WritePack("loose.lvk", PackA());

    const auto data = UrlData({FileUrl(loose), FileUrl(QString::fromStdString(folder))});
    QCOMPARE(program.DropOnList(*data, {5, 5}), Qt::CopyAction);
    const QString in = QString::fromStdString(folder) + '/';
    // Dropped items keep their drop order, loose first; the folder's packs follow in natural order
    // 1, 2, 10, x9b, x10b, while sub/3.lvk one level down and notes.txt are left out.
    QCOMPARE(program.Listed(), QStringList({loose, in + "1.LVK", in + "2.lvk", in + "10.lvk",
                                            in + "x9b.lvk", in + "x10b.lvk"}));
    // Easy: loose 1 + three PackC + x9b 1 = 5; Medium: 2 + 2 = 4; Hard: x10b's 3; 12 tracks in 6
    // files.
    QCOMPARE(program.Totals(), QStringList({"5", "4", "3", "12", "6"}));
    QVERIFY(program.dialogs.errors.empty());
    QVERIFY(program.dialogs.notices.empty());
}

void PackListTest::dropLeavesOutWhatIsNotAPack()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    // Valid pack bytes under a .txt name: a dropped file is judged by its extension, not by its
    // content.
    const QString readme = program.WritePack("readme.txt", PackA());
    const std::string empty = program.temp.File("empty");
    std::filesystem::create_directory(empty);

    const auto data = UrlData({FileUrl(readme), FileUrl(a), FileUrl(QString::fromStdString(empty)),
                               QUrl("https://example.org/b.lvk")});
    // The drop is still accepted as a copy, though only one of the four items is a pack.
    QCOMPARE(program.DropOnList(*data, {5, 5}), Qt::CopyAction);
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "1"}));

    // One message, naming everything that was left out.
    QCOMPARE(program.dialogs.notices.size(), size_t(1));
    // The first detail line is a heading; the rest name each item left out, in drop order, local
    // paths with native separators and the URL as given.
    const QStringList detail = program.dialogs.notices[0].detail.split('\n');
    QCOMPARE(detail.mid(1), QStringList({QDir::toNativeSeparators(readme),
                                         QDir::toNativeSeparators(QString::fromStdString(empty)),
                                         "https://example.org/b.lvk"}));
    // Leaving items out gives a notice, not an error.
    QVERIFY(program.dialogs.errors.empty());
}

void PackListTest::openPacksNamedAtStart()
{
    Program program;
    const std::string folder = program.temp.File("packs");
    std::filesystem::create_directories(folder + "/sub");
    for (const char* name : {"10.lvk", "2.lvk", "sub/3.lvk"})
        program.WritePack(std::string("packs/") + name, PackC());
    program.WritePack("packs/notes.txt", "not a pack");
    const QString b = program.WritePack("b.lvk", PackB());
    // Named on purpose, a pack is read whatever its name ends in.
    const QString renamed = program.WritePack("a.pack", PackA());
    const QString broken = program.WritePack("broken.lvk", Int32BE(0) + Int32BE(2));
    const QString gone = QString::fromStdString(program.temp.File("gone.lvk"));
    const std::string empty = program.temp.File("empty");
    std::filesystem::create_directory(empty);

    // A relative name is listed by its full path, as the file dialog gives it.
    const QString started = QDir::currentPath();
    // The relative names below resolve against the temporary folder; the current directory is set
    // back right after.
    QVERIFY(QDir::setCurrent(QString::fromStdString(program.temp.Path())));
    // Names keep the order given; a folder expands in place in natural order without its
    // subfolder, and the empty folder and the unreadable files are left out.
    program.form1->OpenPacks({"b.lvk", gone, "packs", broken, renamed, "empty", b});
    QVERIFY(QDir::setCurrent(started));

    const QString in = QString::fromStdString(folder) + '/';
    QCOMPARE(program.Listed(), QStringList({b, in + "2.lvk", in + "10.lvk", renamed, b}));
    // b twice (0, 0, 3), 2.lvk and 10.lvk (1, 0, 0 each) and a.pack (1, 2, 0): 3, 2, 6, then 11
    // tracks in 5 files.
    QCOMPARE(program.Totals(), QStringList({"3", "2", "6", "11", "5"}));
    QVERIFY(program.Control("Button3")->isEnabled());
    // The unreadable ones in one box, a line each.
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    // Here the lines follow the order named, gone before broken, whereas Add sorts them.
    QCOMPARE(program.dialogs.errors[0].detail,
             gone + ": File not found\n" + broken + ": Read beyond end of file");
    QCOMPARE(program.dialogs.notices.size(), size_t(1));
    // The empty folder gives a notice, not an error.
    QCOMPARE(program.dialogs.notices[0].detail,
             "Not added:\n" + QDir::toNativeSeparators(QString::fromStdString(empty)));

    // Nothing named, nothing listed and nothing said.
    Program plain;
    plain.form1->OpenPacks({});
    QVERIFY(plain.Listed().isEmpty());
    QCOMPARE(plain.Totals(), QStringList({"", "", "", "", ""}));
    QVERIFY(plain.dialogs.errors.empty() && plain.dialogs.notices.empty());

#ifndef _WIN32
    // By the bytes the system names it by, as the command line opens it,
    // whatever the locale's encoding makes of them.
    Program bytes;
    // A name made of raw high bytes, passed as std::string straight to OpenPackPaths.
    const std::string cp1251 = bytes.temp.File("\xCF\xE0\xEA.lvk");
    WriteFileBytes(cp1251, PackA());
    bytes.form1->OpenPackPaths({cp1251});
    QVERIFY(bytes.dialogs.errors.empty());
    QCOMPARE(bytes.Listed().size(), 1);
    // PathRole keeps exactly those bytes, not a re-encoded form.
    QCOMPARE(bytes.List()->item(0)->data(TForm1::PathRole).toByteArray().toStdString(), cp1251);
#endif
}

void PackListTest::naturalOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const auto row = [](const char* first, const char* second) {
        // addRow formats the data tag, e.g. "2.lvk < 10.lvk".
        QTest::addRow("%s < %s", first, second) << QString(first) << QString(second);
    };
    // Digit runs compare as numbers, so 2 comes before 10; a name that is a prefix of another
    // comes first; letters compare without case, so Apple comes before banana; digits come before
    // letters.
    row("2.lvk", "10.lvk");
    row("pack2.lvk", "pack10.lvk");
    row("pack.lvk", "pack1.lvk");
    row("a10b2.lvk", "a10b10.lvk");
    row("Apple.lvk", "banana.lvk");
    row("9.lvk", "a.lvk");
    // Beyond any integer type.
    row("99999999999999999999.lvk", "100000000000000000000.lvk");
    // Equal numbers and letters still have one order.
    row("02.lvk", "2.lvk");
    // Ties on value are still broken: 02 comes before 2, and A before a.
    row("A.lvk", "a.lvk");
}

void PackListTest::naturalOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The pair must be strictly ordered one way: true for first before second, false the other way
    // round, and false for a name against itself.
    QVERIFY(NaturalLess(first, second));
    QVERIFY(!NaturalLess(second, first));
    QVERIFY(!NaturalLess(first, first));
}

void PackListTest::moveByDragging_data()
{
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<QString>("order");

    // The drop row and half pick where the items go: the lower half of row 3 puts a after d,
    // giving bcda.
    QTest::newRow("first to the end") << std::vector<int>{0} << 3 << true << "bcda";
    QTest::newRow("last to the top") << std::vector<int>{3} << 0 << false << "dabc";
    QTest::newRow("onto its own place") << std::vector<int>{1} << 1 << false << "abcd";
    // b and d (rows 1 and 3), dropped on the lower half of row 0, land together after a in their
    // old order: abdc.
    QTest::newRow("two apart, together") << std::vector<int>{1, 3} << 0 << true << "abdc";
    // dropRow -1 drops in the empty space below the last item, moving a and b to the end: cdab.
    QTest::newRow("below the last") << std::vector<int>{0, 1} << -1 << false << "cdab";
}

void PackListTest::moveByDragging()
{
    QFETCH(std::vector<int>, selected);
    QFETCH(int, dropRow);
    QFETCH(bool, lowerHalf);
    QFETCH(QString, order);

    FourPacks packs;
    Program& program = packs.program;
    const QStringList totals = program.Totals();
    program.Select(selected);
    const auto data = program.DragSelected();
    // For -1 the point is 2 pixels above the bottom edge of the viewport, below the four rows.
    const QPoint at = dropRow >= 0 ? program.RowPoint(dropRow, lowerHalf)
                                   : QPoint(5, program.List()->viewport()->height() - 2);

    // A drag within the list is a move: the selection is kept, the totals are unchanged, there are
    // still 4 items and no notice, because a reorder is not a drop of files.
    QCOMPARE(program.DropOnList(*data, at), Qt::MoveAction);
    QCOMPARE(packs.Order(), order);
    QCOMPARE(program.List()->selectedItems().size(), qsizetype(selected.size()));
    QCOMPARE(program.Totals(), totals);
    QCOMPARE(program.List()->count(), 4);
    QVERIFY(program.dialogs.notices.empty());

    // Moved items keep their own path and counts.
    packs.CheckItemsKeptTheirData();
}

void PackListTest::dragFromElsewhereMovesNothing()
{
    FourPacks packs;
    Program& program = packs.program;
    program.Select({0});

    // The same kind of list in another window carries the same item data.
    Program other;
    other.Add(other.WritePack("x.lvk", PackA()));
    other.Select({0});
    const auto foreign = other.DragSelected();
    // A drag from another window's list is refused, even onto the lower half of row 3, and the
    // order stays abcd.
    QCOMPARE(program.DropOnList(*foreign, program.RowPoint(3, true)), Qt::IgnoreAction);
    QCOMPARE(packs.Order(), QString("abcd"));
}

void PackListTest::moveWithCtrlUpAndDown()
{
    FourPacks packs;
    Program& program = packs.program;
    const QStringList totals = program.Totals();
    QListWidget* list = program.List();
    const auto press = [&](Qt::Key key) { QTest::keyClick(list, key, Qt::ControlModifier); };

    program.Select({1, 3});
    press(Qt::Key_Up);
    // b at row 1 and d at row 3 each move up one place: badc.
    QCOMPARE(packs.Order(), QString("badc"));
    // b is at the top and stays; d moves up until it meets b.
    press(Qt::Key_Up);
    QCOMPARE(packs.Order(), QString("bdac"));
    press(Qt::Key_Up);
    QCOMPARE(packs.Order(), QString("bdac"));
    // Down twice: bdac → abdc → acbd; a third Down leaves d at the bottom with b against it.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(packs.Order(), QString("acbd"));
    press(Qt::Key_Down);
    QCOMPARE(packs.Order(), QString("acbd"));
    QCOMPARE(list->selectedItems().size(), qsizetype(2));
    // d stays the current item throughout the moves.
    QCOMPARE(list->currentItem()->text(), packs.d);
    QCOMPARE(program.Totals(), totals);

    // Without a selection nothing moves.
    list->clearSelection();
    press(Qt::Key_Up);
    QCOMPARE(packs.Order(), QString("acbd"));
}

void PackListTest::deleteSeveral()
{
    FourPacks packs;
    Program& program = packs.program;
    QListWidget* list = program.List();

    // The Delete key removes every selected pack and what each one added.
    program.Select({0, 2});
    QTest::keyClick(list, Qt::Key_Delete);
    // Rows 0 and 2 are a and c; b and d remain: (0, 0, 3) + (1, 2, 0) = 1, 2, 3, 6 tracks and 2
    // files.
    QCOMPARE(program.Listed(), QStringList({packs.b, packs.d}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "3", "6", "2"}));

    // Without a selection, neither the key nor the button changes anything.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    program.Click("Button1");
    QCOMPARE(program.Listed(), QStringList({packs.b, packs.d}));

    // The button does the same with all of them selected.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->selectedItems().size(), qsizetype(2));
    program.Click("Button1");
    QVERIFY(program.Listed().isEmpty());
    QCOMPARE(program.Totals(), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(!program.Control("Button3")->isEnabled());
    QVERIFY(program.dialogs.errors.empty());
}

void PackListTest::toolTip()
{
    Program program;
    const std::string bytes = PackA();
    const QString a = program.WritePack("a.lvk", bytes);
    program.Add(a);
    // What the file held when it was added, whatever it holds now.
    WriteFileBytes(a.toStdString(), PackB());

    // The whole path first, as the list is too narrow to show it.
    const QString expected =
        QString("%1\nEasy: 1\nMedium: 2\nHard: 0\nSize: %2 bytes").arg(a).arg(bytes.size());
    // The tooltip is built from the bytes read at Add: Easy 1, Medium 2, Hard 0 and PackA's size,
    // not PackB's.
    QCOMPARE(program.List()->item(0)->toolTip(), expected);

    QWidget* viewport = program.List()->viewport();
    const QPoint at = program.RowPoint(0, false);
    // A tooltip event at the first row's upper half, sent to the viewport as hovering would send
    // it.
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &hover);
    // QTRY_COMPARE retries, since the tooltip may show only after the event returns.
    QTRY_COMPARE(QToolTip::text(), expected);
}

void PackListTest::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // Below 1 MiB (1,048,576 bytes) only the grouped byte count is shown, and a single byte is
    // singular.
    QTest::newRow("empty") << qint64(0) << "0 bytes";
    QTest::newRow("one") << qint64(1) << "1 byte";
    QTest::newRow("grouped") << qint64(12345) << "12,345 bytes";
    QTest::newRow("under a MiB") << qint64(1048575) << "1,048,575 bytes";
    // 1,234,567 / 1,048,576 = 1.18, shown to one decimal as 1.2 MiB, with the exact count after
    // it.
    QTest::newRow("MiB") << qint64(1234567) << "1.2 MiB (1,234,567 bytes)";
    // One byte short of 1 GiB is 1023.999... MiB, which rounds to 1024.0, so it is shown as 1.0
    // GiB.
    QTest::newRow("rounds up to GiB") << qint64(1073741823) << "1.0 GiB (1,073,741,823 bytes)";
    // Starting from qint64(3) keeps 3 × 1024³ = 3,221,225,472 out of int; halved, that is
    // 1,610,612,736 bytes, or 1.5 GiB.
    QTest::newRow("GiB") << qint64(3) * 1024 * 1024 * 1024 / 2 << "1.5 GiB (1,610,612,736 bytes)";
}

void PackListTest::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Shown(SizeText(QtTexts(), bytes)), text);
}

void PackListTest::fiveBadFilesGiveOneBox_data()
{
    QTest::addColumn<QString>("how");
    // Each row names the route by which the same six paths arrive.
    QTest::newRow("Add") << "add";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command line") << "open";
}

void PackListTest::fiveBadFilesGiveOneBox()
{
    QFETCH(QString, how);
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    QStringList paths{a};
    QStringList lines;
    // Three files that end after the header and two that are never written; the lines are expected
    // as written, broken0 to broken2, then gone0 and gone1.
    for (int i = 0; i < 3; ++i) {
        paths << program.WritePack("broken" + std::to_string(i) + ".lvk", Int32BE(0) + Int32BE(2));
        lines << paths.last() + ": Read beyond end of file";
    }
    for (int i = 0; i < 2; ++i) {
        paths << QString::fromStdString(program.temp.File("gone" + std::to_string(i) + ".lvk"));
        lines << paths.last() + ": File not found";
    }
    if (how == "add") {
        program.Add(paths);
    } else if (how == "open") {
        program.form1->OpenPacks(paths);
    } else {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << FileUrl(path);
        QCOMPARE(program.DropOnList(*UrlData(urls), program.List()->rect().center()),
                 Qt::CopyAction);
    }
    // Every route lists only a and gathers all five failures in one box, with the count as text
    // and a line per file.
    QCOMPARE(program.Listed(), QStringList({a}));
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].text, QString("5 packs could not be added."));
    QCOMPARE(program.dialogs.errors[0].detail, lines.join('\n'));
}

void PackListTest::contextMenu()
{
    FourPacks four;
    Program& program = four.program;
    QStringList shown;
    QString pick;
    // listMenuShown hands over the menu; the slot records its captions other than separators and
    // queues the chosen action.
    connect(program.form1.get(), &TForm1::listMenuShown, this, [&](QMenu* menu) {
        shown.clear();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                shown << action->text();
        // The zero-delay timer runs once control is back in the event loop with the menu up; with
        // the menu as context object, the call is dropped if the menu is gone first. findChild
        // finds the action by object name, e.g. MoveDown.
        QTimer::singleShot(0, menu, [menu, &pick] {
            if (auto* action = menu->findChild<QAction*>(pick))
                action->trigger();
            menu->close();
        });
    });
    // Sends a right-click context event at a row's upper half; pick is set first so that the
    // queued call finds it.
    const auto menuAt = [&](int row, const QString& name) {
        pick = name;
        QWidget* viewport = program.List()->viewport();
        const QPoint at = program.RowPoint(row, false);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    };

    program.Select({0});
    // With a selected, Move down gives bacd.
    menuAt(0, "MoveDown");
    QCOMPARE(shown, QStringList({"Tracks...\tEnter", "Move up\tCtrl+Up", "Move down\tCtrl+Down",
                                 "Delete\tDel", "Arrange...", "Save list...\tCtrl+S",
                                 "Open list...\tCtrl+O", "Show command line..."}));
    QCOMPARE(four.Order(), QString("bacd"));
    // On an item that is not selected, the menu acts on that item.
    menuAt(3, "MoveUp");
    // d at row 3 moves up: badc.
    QCOMPARE(four.Order(), QString("badc"));
    // b at row 0 is deleted: adc, with totals a + d + c = (1, 2, 0) + (1, 2, 0) + (1, 0, 0) = 3,
    // 4, 0, 7 tracks in 3 files.
    menuAt(0, "Delete");
    QCOMPARE(four.Order(), QString("adc"));
    QCOMPARE(program.Totals(), QStringList({"3", "4", "0", "7", "3"}));
    four.CheckItemsKeptTheirData();
}

void PackListTest::listHasTheFocus()
{
    Program program;
    program.form1->show();
    // Focus is checked only once the window is active, since an inactive window has no focus
    // widget.
    QVERIFY(QTest::qWaitForWindowActive(program.form1.get()));
    QCOMPARE(QApplication::focusWidget(), program.List());
}

QTEST_MAIN(PackListTest)
#include "PackListTest.moc"
