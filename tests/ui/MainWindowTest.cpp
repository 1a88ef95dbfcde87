// The main window and the About window: their looks at start-up, Add and
// Delete with the totals, the errors of both, and the file dialogs' folders.

#include "runtime/Folders.h"
#include "tests/support/FileHelpers.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/AboutTexts.h"
#include "ui/FormLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QTest>

#include <filesystem>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// Returns the text a control shows, whatever its kind: a label's text, a button's text or a group
// box's title. Any other kind, such as the list box, gives an empty string, which matches the
// empty caption its row expects.
QString Caption(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

// Every control lies inside its parent, and a label is wide enough for its
// text.
void CheckAllVisible(QWidget* window)
{
    // findChildren searches the whole tree, so controls inside the group boxes are checked against
    // their own group box, not against the window.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Separate windows, controls hidden relative to this window, unnamed helpers and Qt's own
        // qt_-named parts are skipped, since the form does not lay them out.
        if (control->isWindow() || !control->isVisibleTo(window) ||
            control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        const QWidget* parent = control->parentWidget();
        // Children of Qt's internal widgets, such as a scroll area's viewport, are placed by Qt
        // and are left out as well.
        if (parent->objectName().startsWith("qt_"))
            continue;
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so contains() holds
        // only when the whole control lies inside; one touching the parent's edge still passes.
        QVERIFY2(parent->rect().contains(control->geometry()),
                 qPrintable(control->objectName() + " reaches out of its parent"));
        // A label narrower than its size hint would show only part of its text.
        if (auto* label = qobject_cast<QLabel*>(control))
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(label->objectName() + " cuts its text"));
    }
}

} // namespace

// Each private slot is one Qt Test case; a slot with a _data companion runs once per row that
// companion adds, and every case builds its own Program, so no list or totals pass from one case
// to the next.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void windowAtStartUp();
    void addAndDeleteKeepTotals();
    void negativeCountsAddNothing();
    void unreadablePackIsNotListed_data();
    void unreadablePackIsNotListed();
    void packWhoseFileHasGoneCanBeDeleted();
    void dialogsStartInTheLastChosenFolder();
    void startUpErrorIsShownAndTheWindowWorks();
    void aboutWindow();
    void manyPacksAreListedAsTheyAreRead();
    void closingWhileReading();
};

// Each row is named after a control's object name and gives its parent, its position and size in
// that parent, and its caption. With width -1 the size is compared with the size hint instead, so
// that row's height of 0 is never compared.
void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // width -1: sized to the text
    QTest::addColumn<QString>("caption");

    // QTest::newRow makes the name the data tag, which controls() then uses to look the control
    // up.
    const auto row = [](const char* name, const char* parent, QRect geometry, const char* caption) {
        QTest::newRow(name) << parent << geometry << caption;
    };
    row("ListBox1", "Form1", {8, 8, 153, 233}, "");
    row("Button2", "Form1", {8, 252, 75, 17}, "Add");
    row("Button1", "Form1", {88, 252, 75, 17}, "Delete");
    row("Label1", "Form1", {176, 252, -1, 0}, "Save: ");
    row("Button3", "Form1", {384, 252, 75, 17}, "Browse");
    row("Label2", "Form1", {421, 281, -1, 0}, "About...");
    row("GroupBox1", "Form1", {176, 8, 281, 233}, " Info ");
    row("GroupBox2", "GroupBox1", {16, 24, 121, 185}, " Total tracks ");
    row("Label3", "GroupBox2", {16, 40, -1, 0}, "Easy: ");
    row("Label4", "GroupBox2", {16, 80, -1, 0}, "Medium: ");
    row("Label5", "GroupBox2", {16, 120, -1, 0}, "Hard: ");
    row("GroupBox3", "GroupBox1", {144, 24, 121, 185}, "Total ");
    row("Label6", "GroupBox3", {16, 40, -1, 0}, "Tracks: ");
    row("Label7", "GroupBox3", {16, 80, -1, 0}, "Files: ");
}

void MainWindowTest::controls()
{
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    Program program;
    // The data tag, e.g. Label3, is also the object name the Program finds the control by.
    QWidget* control = program.Control(QTest::currentDataTag());
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->pos(), geometry.topLeft());
    // Example: Label1's row {176, 252, -1, 0} checks only the top-left (176, 252) here, then the
    // size against sizeHint, so the label grows with its text.
    if (geometry.width() >= 0)
        QCOMPARE(control->size(), geometry.size());
    else
        QCOMPARE(control->size(), control->sizeHint());
    QCOMPARE(Caption(control), caption);
}

void MainWindowTest::windowAtStartUp()
{
    Program program;
    TForm1& form = *program.form1;

    QCOMPARE(form.windowTitle(), QString("Trackmint 1.0"));
    QCOMPARE(form.size(), InsideSize(478, 330));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(389, 265));
    const Qt::WindowFlags flags = form.windowFlags();
    // A system menu and a minimize button, but no maximize button.
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Before any Add, Browse is disabled and all five totals are empty strings, not zeros.
    QVERIFY(!program.Control("Button3")->isEnabled());
    QCOMPARE(program.Totals(), QStringList({"", "", "", "", ""}));
    QCOMPARE(program.Control("Label2")->cursor().shape(), Qt::PointingHandCursor);

    // Tab order, from the list round to Browse.
    QStringList chain;
    QWidget* next = program.Control("ListBox1");
    // step moves next on after each name is taken; the inner loop skips widgets that take no
    // focus, such as labels, so only focusable ones fill the four slots. The expected order puts
    // Delete (Button1) before Add (Button2), though Add stands further left.
    for (int step = 0; step < 4; ++step, next = next->nextInFocusChain()) {
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        chain << next->objectName();
    }
    QCOMPARE(chain, QStringList({"ListBox1", "Button1", "Button2", "Button3"}));

    // Captions bold, values regular; blue on the buttons, the list and
    // "About...", the window-text colour in the group boxes and "Save: ".
    for (const char* bold : {"Label1", "GroupBox1", "GroupBox2", "Label3", "Label6"})
        QVERIFY2(program.Control(bold)->font().bold(), bold);
    for (const char* regular : {"Button2", "Label2", "Label8", "Label10"})
        QVERIFY2(!program.Control(regular)->font().bold(), regular);
    QCOMPARE(program.Control("Label10")->font().pointSize(), 8);
    const QColor blue(0, 0, 255);
    QCOMPARE(program.Control("Button2")->palette().color(QPalette::ButtonText), blue);
    QCOMPARE(program.Control("ListBox1")->palette().color(QPalette::Text), blue);
    QCOMPARE(program.Control("Label2")->palette().color(QPalette::WindowText), blue);
    // The About... label's background takes the Base colour of the application palette, not the
    // window colour.
    QCOMPARE(program.Control("Label2")->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Base));
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    for (const char* plain : {"Label1", "GroupBox1", "Label3", "Label10"})
        QVERIFY2(program.Control(plain)->palette().color(QPalette::WindowText) == windowText,
                 plain);

    // Each value stands on its caption's line, no further left than the
    // window was drawn with and clear of its caption, and shows whole even
    // with a large number.
    program.Add(program.WritePack("a.lvk", PackA()));
    // Each pair is a caption label and the label beside it that shows its value; designed[i] is
    // the smallest x the i-th value may start at, e.g. Label10 beside Easy at 51 or further right.
    const std::pair<const char*, const char*> values[] = {{"Label3", "Label10"},
                                                          {"Label4", "Label11"},
                                                          {"Label5", "Label12"},
                                                          {"Label6", "Label8"},
                                                          {"Label7", "Label9"}};
    const int designed[] = {51, 69, 50, 62, 49};
    for (size_t i = 0; i < std::size(values); ++i) {
        const QWidget* caption = program.Control(values[i].first);
        const QWidget* value = program.Control(values[i].second);
        QCOMPARE(value->y(), caption->y());
        QVERIFY(value->x() >= designed[i]);
        // QRect::right() is left + width - 1, so right() + 1 is the first column past the caption:
        // a value may touch its caption but not overlap it.
        QVERIFY(value->x() >= caption->geometry().right() + 1);
    }
    // Run after a pack was added, so the value labels hold numbers and are checked for being wide
    // enough to show them.
    CheckAllVisible(&form);
}

void MainWindowTest::addAndDeleteKeepTotals()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    const QString b = program.WritePack("b.lvk", PackB());

    // The same pack twice counts twice.
    program.Add(a);
    program.Add(a);
    program.Add(b);
    QVERIFY(program.dialogs.errors.empty());
    QCOMPARE(program.Listed(), QStringList({a, a, b}));
    // The totals are Easy, Medium, Hard, Tracks and Files: two PackA (1, 2, 0 each) and one PackB
    // (0, 0, 3) give 2, 4, 3, then 9 tracks in 3 files.
    QCOMPARE(program.Totals(), QStringList({"2", "4", "3", "9", "3"}));
    QVERIFY(program.Control("Button3")->isEnabled());
    // ListedPacks gives the paths as std::string in list order, with duplicates kept.
    QCOMPARE(program.form1->ListedPacks(),
             (std::vector<std::string>{a.toStdString(), a.toStdString(), b.toStdString()}));

    auto* list = program.Control<QListWidget>("ListBox1");
    // Row 1 is the second copy of a; deleting it takes away one PackA, leaving 1, 2, 3, 6 tracks
    // and 2 files.
    list->setCurrentRow(1);
    program.Click("Button1");
    QCOMPARE(program.Listed(), QStringList({a, b}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "3", "6", "2"}));

    // Without a selection nothing changes.
    list->clearSelection();
    program.Click("Button1");
    QCOMPARE(program.Listed(), QStringList({a, b}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "3", "6", "2"}));

    // The two remaining packs are deleted from row 0; Browse stays enabled until the last of them
    // is gone.
    for (int left = 2; left > 0; --left) {
        QVERIFY(program.Control("Button3")->isEnabled());
        list->setCurrentRow(0);
        program.Click("Button1");
    }
    QCOMPARE(program.Totals(), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(!program.Control("Button3")->isEnabled());
    // The shared state's track total drops to zero along with the list.
    QCOMPARE(program.state.TrackTotal(), 0);
    QVERIFY(program.dialogs.errors.empty());
}

void MainWindowTest::negativeCountsAddNothing()
{
    Program program;
    // Easy count -2, then two empty levels: no entries follow a negative
    // count, so it adds no tracks to the totals.
    const QString negative =
        program.WritePack("negative.lvk", Int32BE(-2) + Int32BE(0) + Int32BE(0));
    program.Add(program.WritePack("a.lvk", PackA()));
    program.Add(negative);
    // The negative pack adds nothing to Easy, Medium, Hard or Tracks, yet it counts as a file: 2
    // files.
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "2"}));
    program.List()->setCurrentRow(1);
    program.Click("Button1");
    // Deleting it lowers only the file count, from 2 to 1.
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "1"}));
}

void MainWindowTest::unreadablePackIsNotListed_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // This row has no bytes; the test uses a path that is never written.
    QTest::newRow("missing") << false << QByteArray() << "File not found";
    // Medium count 2, then the file ends where its first entry should be.
    QTest::newRow("ends in the header")
        << true << QByteArray::fromStdString(Int32BE(0) + Int32BE(2)) << "Read beyond end of file";
    // Easy count 1, then 20, then only the three bytes abc before the file ends.
    QTest::newRow("name without its end")
        << true << QByteArray::fromStdString(Int32BE(1) + Int32BE(20) + "abc")
        << "Read beyond end of file";
}

void MainWindowTest::unreadablePackIsNotListed()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    Program program;
    // temp.File only forms a path inside the temporary folder; nothing is written for the first
    // row.
    const QString bad = exists ? program.WritePack("bad.lvk", bytes.toStdString())
                               : QString::fromStdString(program.temp.File("gone.lvk"));

    // As the first pack: nothing listed, Browse stays disabled.
    program.Add(bad);
    // One error box per failed Add: its text is the reason and its detail is the path.
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].text, text);
    QCOMPARE(program.dialogs.errors[0].detail, bad);
    QVERIFY(program.Listed().isEmpty());
    QCOMPARE(program.Totals(), QStringList({"", "", "", "", ""}));
    QVERIFY(!program.Control("Button3")->isEnabled());

    // After a good one: the list and the totals stay as they were.
    const QString good = program.WritePack("a.lvk", PackA());
    program.Add(good);
    program.Add(bad);
    // The second failure raises a second box, while the good pack's 1, 2, 0, 3 tracks and 1 file
    // are left unchanged.
    QCOMPARE(program.dialogs.errors.size(), size_t(2));
    QCOMPARE(program.Listed(), QStringList({good}));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "1"}));
}

void MainWindowTest::packWhoseFileHasGoneCanBeDeleted()
{
    Program program;
    const QString a = program.WritePack("a.lvk", PackA());
    const QString b = program.WritePack("b.lvk", PackB());
    program.Add(a);
    program.Add(b);
    // Whatever the file holds now, Delete takes away what Add counted.
    RemoveFile(a.toStdString());
    // Now a's file is removed and b's file holds PackA's bytes.
    WriteFileBytes(b.toStdString(), PackA());

    auto* list = program.Control<QListWidget>("ListBox1");
    list->setCurrentRow(0);
    // Deleting a (row 0) takes away the 1, 2, 0 counted when it was added, leaving b's 0, 0, 3 and
    // 1 file.
    program.Click("Button1");
    QCOMPARE(program.Listed(), QStringList({b}));
    QCOMPARE(program.Totals(), QStringList({"0", "0", "3", "3", "1"}));
    list->setCurrentRow(0);
    program.Click("Button1");
    // Deleting b then takes away its add-time 0, 0, 3, not the PackA it now holds, so every total
    // ends at zero and no read error is raised.
    QCOMPARE(program.Totals(), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(program.dialogs.errors.empty());
}

void MainWindowTest::dialogsStartInTheLastChosenFolder()
{
    Program program;
    std::filesystem::create_directory(program.temp.File("sub"));
    const QString inSub = program.WritePack("sub/a.lvk", PackA());

    program.dialogs.openAnswers = {QStringList()}; // cancelled: the folder stays
    program.Click("Button2");
    program.Add(inSub);
    program.Click("Button2");
    // Add goes through the same open dialog, so three folders are recorded: the cancelled click
    // and Add both start in the current directory, and the later click starts in sub, where the
    // last pack came from.
    QCOMPARE(program.dialogs.openFolders,
             QStringList({QDir::currentPath(), QDir::currentPath(),
                          QString::fromStdString(program.temp.File("sub"))}));
    QCOMPARE(program.dialogs.filters.constFirst(), QString("Lvk files (*.lvk)"));

    // The save dialog follows the same folder; a cancelled save does nothing.
    program.Click("Button3");
    QCOMPARE(program.dialogs.saveFolders.constFirst(), program.dialogs.openFolders.constLast());
    // The save dialog gets no answer, as when it is cancelled, so no output path is set.
    QVERIFY(program.state.OutputPath.empty());
}

void MainWindowTest::startUpErrorIsShownAndTheWindowWorks()
{
    TempFolder temp;
    const std::string notAFolder = temp.File("file");
    WriteFileBytes(notAFolder, "x");

    // The Program is given a path that is a regular file, not a folder; start-up reports one error
    // naming it, yet the window shows and Add still counts.
    Program program(notAFolder);
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QCOMPARE(program.dialogs.errors[0].detail, QString::fromStdString(notAFolder));
    QVERIFY(program.form1->isVisible());
    program.Add(program.WritePack("a.lvk", PackA()));
    QCOMPARE(program.Totals(), QStringList({"1", "2", "0", "3", "1"}));

    // Without a fault the work folders are in place once the window is up.
    Program prepared;
    QVERIFY(prepared.dialogs.errors.empty());
    // TrackLevels lists the levels; each must have its own folder.
    for (TrackLevel level : TrackLevels)
        QVERIFY(FolderExists(prepared.folders.LevelFolder(level)));
}

void MainWindowTest::aboutWindow()
{
    Program program;
    QStringList shown;
    bool inside = false;
    // The watcher picks the About window by its object name Form2 and acts on it while it is open:
    // it records the title, four label texts and the button caption, checks that Ok lies wholly
    // inside at 75 by 25 and y 90, then clicks Ok to close it.
    ModalWatcher watcher([](QWidget* window) { return window->objectName() == "Form2"; },
                         [&](QWidget* window) {
                             shown << window->windowTitle();
                             for (const char* name : {"Label1", "Label2", "Label3", "Label4"})
                                 shown << window->findChild<QLabel*>(name)->text();
                             auto* ok = window->findChild<QAbstractButton*>("Button1");
                             shown << ok->text();
                             inside = window->rect().contains(ok->geometry()) &&
                                      ok->size() == QSize(75, 25) && ok->y() == 90;
                             CheckAllVisible(window);
                             QTest::mouseClick(ok, Qt::LeftButton);
                         });
    // Clicking the About... label opens the window, and the watcher's action runs while it is up.
    program.Click("Label2");

    // Acted() confirms that the window appeared and the action ran.
    QVERIFY(watcher.Acted());
    QCOMPARE(shown, QStringList({"About Trackmint 1.0", AboutTexts::Credit, AboutTexts::Email,
                                 AboutTexts::Messenger, AboutTexts::Web, "Ok"}));
    QVERIFY(inside);
    QVERIFY(!program.form2->isVisible());
    // Only the height is compared with the designed client size.
    QCOMPARE(program.form2->height(), InsideSize(249, 154).height());
    QCOMPARE(program.form2->pos(), QPoint(529, 338));
    QCOMPARE(program.form2->minimumSize(), program.form2->maximumSize());
}

// QTEST_MAIN defines main(); the two methods after it are still members declared in the class
// above and run as test slots.
QTEST_MAIN(MainWindowTest)
// Many packs come in batches while the window goes on: the status says so
// until the last is listed, in the order chosen.
void MainWindowTest::manyPacksAreListedAsTheyAreRead()
{
    Program program;
    QStringList paths;
    // Names run from 299.lvk down to 0.lvk, so the dialog hands them over in descending order.
    for (int at = 300; at-- > 0;)
        paths << program.WritePack(std::to_string(at) + ".lvk", PackA());
    program.dialogs.openAnswers.push_back(paths);
    program.Click("Button2");
    // Right after the click the status text is set and the list is still empty, so reading goes on
    // after the click returns.
    QCOMPARE(program.LabelText("Reading"), QString("Reading packs..."));
    QCOMPARE(program.List()->count(), 0);
    // Some items appear before reading ends, so packs are listed in batches.
    QVERIFY(QTest::qWaitFor([&] { return program.List()->count() > 0; }));
    program.WaitForReading();
    QCOMPARE(program.LabelText("Reading"), QString());
    const QStringList listed = program.Listed();
    QCOMPARE(listed.size(), 300);
    // The list comes out in natural order, 0.lvk first, the reverse of the order the dialog gave.
    QCOMPARE(listed.first(), paths.last());
    QCOMPARE(listed.last(), paths.first());
    // 300 copies of PackA: 300 Easy, 600 Medium, 0 Hard, 900 tracks in 300 files.
    QCOMPARE(program.Totals(), QStringList({"300", "600", "0", "900", "300"}));
    // No message box came up during the read.
    QVERIFY(program.dialogs.shown.isEmpty());
}

// The window goes while its worker reads: the worker stops, and what it
// had sent is dropped.
void MainWindowTest::closingWhileReading()
{
    Program program;
    QStringList paths;
    for (int at = 0; at < 2000; ++at)
        paths << program.WritePack(std::to_string(at) + ".lvk", PackA());
    program.dialogs.openAnswers.push_back(paths);
    program.Click("Button2");
    // Waits until the first batch is listed, so that the worker has started before the window
    // goes.
    QVERIFY(QTest::qWaitFor([&] { return program.List()->count() > 0; }));
    program.form1->close();
    program.form3.reset();
    program.form2.reset();
    program.form1.reset();
    // The 50 ms wait lets any results still queued for the destroyed windows be processed; none of
    // them may raise a dialog.
    QTest::qWait(50);
    QVERIFY(program.dialogs.shown.isEmpty());
}

#include "MainWindowTest.moc"
