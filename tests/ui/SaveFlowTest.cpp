// Browse and the Saving window: the merged pack on disk, what the window says
// as the merge starts and when it ends, its progress, Cancel and what a
// stopped merge leaves, the name of the output, and a merge that fails.

#include "merge/Merge.h"
#include "runtime/Faults.h"
#include "runtime/FileLock.h"
#include "runtime/Folders.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/FormLook.h"
#include "view/MergeJob.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

PackContent ContentA()
{
    return {{{{"a1", "xx"}}, {{"a2", "y"}}, {{"a3", "zzz"}}}};
}

PackContent ContentB()
{
    return {{{{"b1", "1"}, {"b2", "22"}}, {}, {{"b3", "\x80\xff"}}}};
}

PackContent ContentC()
{
    return {{{}, {{"c1", "c"}, {"c2", ""}}, {}}};
}

// What one showing of the Saving window looked like.
struct Showing
{
    // As the merge started.
    QString startText;
    QString startTitle;
    bool startOkEnabled = true;
    bool startCancelEnabled = false;
    bool mainWindowBlocked = false;
    // When it was done.
    QString text;
    QString title;
    bool okEnabled = false;
    bool cancelEnabled = true;
    int progress = -1;
    int progressMaximum = -1;
};

// Presses Browse and answers the save dialog with name. While the merge runs,
// midway is called once ready holds; once "Ok" can be pressed, Browse presses
// it.
Showing Browse(Program& program, const QString& name, const std::function<bool()>& ready = {},
               const std::function<void()>& midway = {})
{
    Showing showing;
    TForm3* form = program.form3.get();
    auto* label = form->findChild<QLabel*>("Label2");
    auto* ok = form->findChild<QAbstractButton*>("Button1");
    auto* cancel = form->findChild<QAbstractButton*>("Button2");
    auto* bar = form->findChild<QProgressBar*>("ProgressBar1");

    // Sent once the show handler has started the merge, before the window
    // thread could have taken its end.
    struct ShowSpy : QObject
    {
        std::function<void()> onShown;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ShowToParent)
                onShown();
            return false;
        }
    } spy;
    spy.onShown = [&] {
        showing.startText = label->text();
        showing.startTitle = form->windowTitle();
        showing.startOkEnabled = ok->isEnabled();
        showing.startCancelEnabled = cancel->isEnabled();
        showing.mainWindowBlocked = QApplication::activeModalWidget() == form;
    };
    form->installEventFilter(&spy);

    std::optional<ModalWatcher> during;
    if (midway)
        during.emplace([&](QWidget* window) { return window == form && ready(); },
                       [&](QWidget*) { midway(); });
    ModalWatcher watcher([&](QWidget* window) { return window == form && ok->isEnabled(); },
                         [&](QWidget*) {
                             showing.text = label->text();
                             showing.title = form->windowTitle();
                             showing.okEnabled = ok->isEnabled();
                             showing.cancelEnabled = cancel->isEnabled();
                             showing.progress = bar->value();
                             showing.progressMaximum = bar->maximum();
                             QTest::mouseClick(ok, Qt::LeftButton);
                         });
    program.dialogs.saveAnswers.push_back(name);
    program.Click("Button3");
    form->removeEventFilter(&spy);
    if (!watcher.Acted())
        showing.text = "(never finished)";
    return showing;
}

// Holds the merge on its worker at the report of a number of tracks done,
// until the window asks it to stop or the test lets it go on.
class MergeHold
{
public:
    explicit MergeHold(int64_t at) : m_at(at) {}

    // The engine, held once at that report.
    MergeRunner Function()
    {
        return [this](const MergeRequest& request, const WorkFolders& folders,
                      const MergeProgress& progress, std::stop_token stop) {
            const MergeProgress held = [&](int64_t done, int64_t total) {
                progress(done, total);
                if (done != m_at || m_holding.exchange(true))
                    return;
                std::unique_lock lock(m_mutex);
                // Not for ever: a failing test ends.
                m_released.wait_for(lock, stop, std::chrono::seconds(10),
                                    [this] { return m_release; });
            };
            return RunMergeRequest(request, folders, held, stop);
        };
    }

    bool Holding() const { return m_holding; }
    void Release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }

private:
    const int64_t m_at;
    std::atomic<bool> m_holding{false};
    std::mutex m_mutex;
    std::condition_variable_any m_released;
    bool m_release = false;
};

// Packs of many tracks: count of each level.
PackContent ManyTracks(int count)
{
    PackContent packContent;
    for (TrackLevel level : TrackLevels)
        for (int i = 0; i < count; ++i)
            packContent[LevelIndex(level)].push_back(
                {QByteArray("t").append(QByteArray::number(i)).toStdString(),
                 std::string(static_cast<size_t>(i % 7), 'd')});
    return packContent;
}

QStringList FilesIn(const std::string& folder)
{
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList WorkFilesLeft(const Program& program)
{
    QStringList left;
    for (TrackLevel level : TrackLevels)
        for (const QString& name : FilesIn(program.folders.LevelFolder(level)))
            left << QString::fromStdString(program.folders.LevelFolder(level)) + "/" + name;
    return left;
}

// A merge into out/out.lvk, which holds an older pack, of one listed pack.
struct OverOldOutput
{
    explicit OverOldOutput(Program& program, const std::string& packBytes)
        : output(program.temp.File("out/out.lvk")), old(BuildPack(ContentC()))
    {
        QVERIFY(QDir().mkdir(QString::fromStdString(program.temp.File("out"))));
        WriteFileBytes(output, old);
        program.Add(program.WritePack("pack.lvk", packBytes));
        listed = program.Listed();
        totals = program.Totals();
    }

    // The window says the merge stopped; the old output, the list and the
    // totals are as they were, and no work or pending file is left.
    void CheckCancelled(const Program& program, const Showing& showing) const
    {
        QCOMPARE(showing.text, QString("  Save cancelled!"));
        QCOMPARE(showing.title, QString("Save cancelled"));
        QVERIFY(showing.okEnabled);
        QVERIFY(!showing.cancelEnabled);
        QVERIFY(program.dialogs.errors.empty());
        QVERIFY(ReadFileBytes(output) == old);
        QCOMPARE(program.Listed(), listed);
        QCOMPARE(program.Totals(), totals);
        QCOMPARE(FilesIn(program.temp.File("out")), QStringList({"out.lvk"}));
        QCOMPARE(WorkFilesLeft(program), QStringList());
    }

    std::string output;
    std::string old;
    QStringList listed;
    QStringList totals;
};

// How the user asks the merge to stop.
enum class StopBy { CancelButton, CloseButton, EscapeKey };

void AskToStop(TForm3& form, StopBy way)
{
    switch (way) {
    case StopBy::CancelButton:
        QTest::mouseClick(form.findChild<QAbstractButton*>("Button2"), Qt::LeftButton);
        break;
    case StopBy::CloseButton: {
        // As the window system delivers the title bar's close button.
        QCloseEvent close;
        QCoreApplication::sendEvent(form.windowHandle(), &close);
        break;
    }
    case StopBy::EscapeKey:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    }
}

// Bytes the calling thread has written so far; -1 where the system does not
// say.
int64_t ThreadBytesWritten()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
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

Q_DECLARE_METATYPE(StopBy)

class SaveFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void savingWindowAtStartUp();
    void browseWritesTheMergedPack();
    void mergeFollowsTheReorderedList();
    void failedMergeSaysSo();
    void progressArrivesInOrderAndEndsAtTheTotal();
    void mainWindowTakesNoInputDuringTheMerge();
    void cancelKeepsTheOldOutput_data();
    void cancelKeepsTheOldOutput();
    void cancelInsideOneLargeBlock();
    void doesNotWaitForAMergeThroughWorkFiles();
    void closingTheProgramMidMergeLeavesNothingBehind();
    void outputName_data();
    void outputName();
    void browseWhileReadingWaitsForEveryPack();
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
    auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
    auto* ok = form.findChild<QAbstractButton*>("Button1");
    auto* cancel = form.findChild<QAbstractButton*>("Button2");
    QCOMPARE(label->text(), QString("Please wait..."));
    QCOMPARE(label->pos(), QPoint(85, 16));
    QVERIFY(label->font().bold());
    QCOMPARE(bar->geometry(), QRect(16, 38, 225, 17));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(ok->text(), QString("Ok"));
    QCOMPARE(ok->geometry(), QRect(49, 64, 75, 25));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(cancel->text(), QString("Cancel"));
    QCOMPARE(cancel->geometry(), QRect(132, 64, 75, 25));
    // All of it inside the window, below the label and clear of each other.
    for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(bar),
                             static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
        QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
    QVERIFY(bar->y() > label->geometry().bottom());
    QVERIFY(ok->y() > bar->geometry().bottom());
}

void SaveFlowTest::browseWritesTheMergedPack()
{
    Program program;
    const QString a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const QString b = program.WritePack("b.lvk", BuildPack(ContentB()));
    program.Add(b);
    program.Add(a);
    program.Add(b);
    const QStringList listed = program.Listed();
    const QStringList totals = program.Totals();

    const std::string output = program.temp.File("out.lvk");
    const Showing first = Browse(program, QString::fromStdString(program.temp.File("out")));
    QCOMPARE(first.startText, QString("Please wait..."));
    QCOMPARE(first.startTitle, QString("Saving..."));
    QVERIFY(!first.startOkEnabled);
    QVERIFY(first.startCancelEnabled);
    QVERIFY(first.mainWindowBlocked);
    QCOMPARE(first.text, QString("  Save ok!"));
    QCOMPARE(first.title, QString("Save ok"));
    QVERIFY(first.okEnabled);
    QVERIFY(!first.cancelEnabled);
    QCOMPARE(first.progressMaximum, 9);
    QCOMPARE(first.progress, 9);
    QVERIFY(!program.form3->isVisible());
    QVERIFY(program.dialogs.errors.empty());

    // List order, byte for byte, as the engine writes it on its own.
    const std::vector<std::string> packs = {b.toStdString(), a.toStdString(), b.toStdString()};
    const std::string merged = ReadFileBytes(output);
    QCOMPARE(merged, EngineResult(packs));
    QCOMPARE(merged, BuildPack(Combine({ContentB(), ContentA(), ContentB()})));
    QCOMPARE(program.Listed(), listed);
    QCOMPARE(program.Totals(), totals);

    // The same merge again at once: the window starts afresh and the output
    // is replaced.
    WriteFileBytes(output, "stale");
    const Showing second = Browse(program, QString::fromStdString(output));
    QCOMPARE(second.startText, QString("Please wait..."));
    QCOMPARE(second.startTitle, QString("Saving..."));
    QVERIFY(!second.startOkEnabled);
    QVERIFY(second.startCancelEnabled);
    QCOMPARE(second.text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(output), merged);
}

void SaveFlowTest::mergeFollowsTheReorderedList()
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                 program.WritePack("b.lvk", BuildPack(ContentB())),
                 program.WritePack("c.lvk", BuildPack(ContentC()))});

    // c dragged to the top, then b moved up past a.
    program.Select({2});
    const auto dragged = program.DragSelected();
    QCOMPARE(program.DropOnList(*dragged, program.RowPoint(0, false)), Qt::MoveAction);
    program.Select({2});
    QTest::keyClick(program.List(), Qt::Key_Up, Qt::ControlModifier);

    const std::string output = program.temp.File("out.lvk");
    QCOMPARE(Browse(program, QString::fromStdString(output)).text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(output), BuildPack(Combine({ContentC(), ContentB(), ContentA()})));
    QVERIFY(program.dialogs.errors.empty());
}

void SaveFlowTest::failedMergeSaysSo()
{
    Program program;
    program.Add(program.WritePack("a.lvk", BuildPack(ContentA())));
    const std::string good = program.temp.File("good.lvk");
    QCOMPARE(Browse(program, QString::fromStdString(good)).text, QString("  Save ok!"));

    // Into a folder that is not there, after a merge that went well.
    const std::string missing = program.temp.File("missing/out.lvk");
    const Showing failed = Browse(program, QString::fromStdString(missing));
    QCOMPARE(failed.startText, QString("Please wait..."));
    QCOMPARE(failed.text, QString("  Save failed!"));
    QCOMPARE(failed.title, QString("Save failed"));
    QVERIFY(failed.okEnabled);
    QVERIFY(!failed.cancelEnabled);
    QCOMPARE(program.dialogs.errors.size(), size_t(1));
    QVERIFY(!program.dialogs.errors[0].text.isEmpty());
    QVERIFY2(program.dialogs.errors[0].detail.contains("missing"),
             qPrintable(program.dialogs.errors[0].detail));
    QCOMPARE(program.Totals(), QStringList({"1", "1", "1", "3", "1"}));

    // A failure on the worker thread: the fault plan is installed there.
    FaultPlan plan;
    plan.failAt = 1;
    plan.fromThereOn = true;
    plan.errorNumber = EACCES;
    program.form3->SetMergeRunner([&plan](const MergeRequest& request, const WorkFolders& folders,
                                          const MergeProgress& progress, std::stop_token stop) {
        const ScopedFaultPlan faults(plan);
        return RunMergeRequest(request, folders, progress, stop);
    });
    const std::string before = ReadFileBytes(good);
    QCOMPARE(Browse(program, QString::fromStdString(good)).text, QString("  Save failed!"));
    QVERIFY(plan.failures > 0);
    QCOMPARE(program.dialogs.errors.size(), size_t(2));
    QVERIFY(ReadFileBytes(good) == before);
}

void SaveFlowTest::progressArrivesInOrderAndEndsAtTheTotal()
{
    Program program;
    program.Add(program.WritePack("many.lvk", BuildPack(ManyTracks(20))));
    std::atomic<int> reports{0};
    program.form3->SetMergeRunner([&reports](const MergeRequest& request,
                                             const WorkFolders& folders,
                                             const MergeProgress& progress, std::stop_token stop) {
        const MergeProgress counted = [&](int64_t done, int64_t total) {
            ++reports;
            progress(done, total);
            // A merge slow enough to report many times while it runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        return RunMergeRequest(request, folders, counted, stop);
    });
    auto* bar = program.form3->findChild<QProgressBar*>("ProgressBar1");
    QList<int> values;
    QList<int> maxima;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        values << value;
        maxima << bar->maximum();
    });

    const std::string output = program.temp.File("out.lvk");
    QCOMPARE(Browse(program, QString::fromStdString(output)).text, QString("  Save ok!"));
    QVERIFY(!values.isEmpty());
    QVERIFY2(std::is_sorted(values.begin(), values.end()), qPrintable(QDebug::toString(values)));
    QCOMPARE(values.last(), 60);
    QCOMPARE(maxima, QList<int>(values.size(), 60));
    QCOMPARE(bar->text(), QString("60 of 60 tracks"));
    // Far fewer updates than reports: the window is not flooded.
    QVERIFY2(values.size() < reports / 2, qPrintable(QDebug::toString(values)));
    QCOMPARE(ReadFileBytes(output), BuildPack(ManyTracks(20)));
}

void SaveFlowTest::mainWindowTakesNoInputDuringTheMerge()
{
    Program program;
    program.Add(program.WritePack("many.lvk", BuildPack(ManyTracks(5))));
    program.Select({0});
    const qsizetype dialogsOpened = program.dialogs.openFolders.size();
    MergeHold hold(3);
    program.form3->SetMergeRunner(hold.Function());
    QWindow* mainWindow = program.form1->windowHandle();
    QWidget* add = program.Control("Button2");
    const QPoint onAdd = add->mapTo(program.form1.get(), add->rect().center());

    int progressMidway = -1;
    const Showing showing = Browse(
        program, QString::fromStdString(program.temp.File("out.lvk")),
        [&] { return hold.Holding(); },
        [&] {
            // The window thread is free while the worker is held.
            progressMidway = program.form3->findChild<QProgressBar*>("ProgressBar1")->maximum();
            QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onAdd);
            program.List()->setFocus();
            QTest::keyClick(mainWindow, Qt::Key_Delete);
            hold.Release();
        });
    QCOMPARE(progressMidway, 15);
    QCOMPARE(showing.text, QString("  Save ok!"));
    QCOMPARE(program.dialogs.openFolders.size(), dialogsOpened);
    QCOMPARE(program.Listed().size(), 1);

    // The same input once the Saving window is closed reaches the window.
    program.List()->setFocus();
    QTest::keyClick(mainWindow, Qt::Key_Delete);
    QCOMPARE(program.Listed().size(), 0);
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onAdd);
    QCOMPARE(program.dialogs.openFolders.size(), dialogsOpened + 1);
}

void SaveFlowTest::cancelKeepsTheOldOutput_data()
{
    QTest::addColumn<StopBy>("way");
    QTest::addColumn<int>("at"); // tracks done; of 60, the first 30 while splitting

    QTest::newRow("Cancel while splitting") << StopBy::CancelButton << 10;
    QTest::newRow("Cancel while writing") << StopBy::CancelButton << 45;
    QTest::newRow("close button") << StopBy::CloseButton << 10;
    QTest::newRow("Escape") << StopBy::EscapeKey << 45;
}

void SaveFlowTest::cancelKeepsTheOldOutput()
{
    QFETCH(StopBy, way);
    QFETCH(int, at);

    Program program;
    const OverOldOutput merge(program, BuildPack(ManyTracks(20)));
    MergeHold hold(at);
    program.form3->SetMergeRunner(hold.Function());
    bool visibleWhileStopping = false;
    QString stoppingText;
    const Showing showing = Browse(
        program, QString::fromStdString(merge.output), [&] { return hold.Holding(); },
        [&] {
            AskToStop(*program.form3, way);
            visibleWhileStopping = program.form3->isVisible();
            stoppingText = program.form3->findChild<QLabel*>("Label2")->text();
        });
    QVERIFY(visibleWhileStopping);
    // Until the merge has stopped.
    QCOMPARE(stoppingText, QString("Cancelling..."));
    merge.CheckCancelled(program, showing);
    if (QTest::currentTestFailed())
        return;

    // The next merge runs afresh.
    program.form3->SetMergeRunner(RunMergeRequest);
    QCOMPARE(Browse(program, QString::fromStdString(merge.output)).text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(merge.output), BuildPack(ManyTracks(20)));
}

void SaveFlowTest::doesNotWaitForAMergeThroughWorkFiles()
{
    Program program;
    const OverOldOutput merge(program, BuildPack(ManyTracks(20)));
    const OpenWorkFolders open = OpenWorkFoldersOf(program.folders);
    std::optional<FileLock> other = FileLock::TryLockIn(open.Root, "lock");
    QVERIFY(other);

    // The merge uses no work folder, and so takes no lock and never waits.
    QCOMPARE(Browse(program, QString::fromStdString(merge.output)).text, QString("  Save ok!"));
    QCOMPARE(ReadFileBytes(merge.output), BuildPack(ManyTracks(20)));
}

void SaveFlowTest::cancelInsideOneLargeBlock()
{
    constexpr int64_t BlockSize = int64_t{64} << 20;
    Program program;
    const OverOldOutput merge(
        program,
        BuildPack({{{{"large", std::string(static_cast<size_t>(BlockSize), 'x')}}, {}, {}}}));
    // Held at the first report, just before the block is copied; Cancel is
    // pressed then, and the copy starts with the stop already asked for.
    MergeHold hold(0);
    const MergeRunner held = hold.Function();
    int64_t written = -1;
    program.form3->SetMergeRunner([&](const MergeRequest& request, const WorkFolders& folders,
                                      const MergeProgress& progress, std::stop_token stop) {
        const int64_t before = ThreadBytesWritten();
        const auto measure =
            qScopeGuard([&] { written = before < 0 ? -1 : ThreadBytesWritten() - before; });
        return held(request, folders, progress, stop);
    });
    const Showing showing = Browse(
        program, QString::fromStdString(merge.output), [&] { return hold.Holding(); },
        [&] { AskToStop(*program.form3, StopBy::CancelButton); });
    merge.CheckCancelled(program, showing);
    if (written < 0)
        QSKIP("This system does not say how much a thread wrote");
    // The merge stopped inside the block, not at its end.
    QVERIFY2(written < BlockSize / 4, qPrintable(QString::number(written)));
}

void SaveFlowTest::closingTheProgramMidMergeLeavesNothingBehind()
{
    Program program;
    const OverOldOutput merge(program, BuildPack(ManyTracks(20)));
    MergeHold hold(10);
    program.form3->SetMergeRunner(hold.Function());
    // What the program does when it quits.
    Browse(
        program, QString::fromStdString(merge.output), [&] { return hold.Holding(); },
        [] { QApplication::closeAllWindows(); });
    QVERIFY(!program.form3->MergeRunning());
    QVERIFY(!program.form3->isVisible());
    QVERIFY(!program.form1->isVisible());
    QVERIFY(ReadFileBytes(merge.output) == merge.old);
    QCOMPARE(FilesIn(program.temp.File("out")), QStringList({"out.lvk"}));
    QCOMPARE(WorkFilesLeft(program), QStringList());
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
    program.Add(program.WritePack("a.lvk", BuildPack(ContentA())));
    const std::string output = program.temp.File(written.toStdString());
    Browse(program, QString::fromStdString(program.temp.File(chosen.toStdString())));
    QVERIFY(program.form3->LastOutcome());
    QVERIFY(program.form3->LastOutcome()->End == MergeOutcome::Ending::Written);
    QCOMPARE(ReadFileBytes(output), BuildPack(ContentA()));
    QVERIFY(!FileExists(output + ".lvk"));
}

QTEST_MAIN(SaveFlowTest)
// Browse pressed while many packs are still read: nothing is asked until
// every one is listed, then the merge writes the whole list.
void SaveFlowTest::browseWhileReadingWaitsForEveryPack()
{
    Program program;
    QStringList paths;
    std::vector<std::string> packs;
    for (int at = 0; at < 300; ++at) {
        paths << program.WritePack(std::to_string(at) + ".lvk",
                                   BuildPack(at % 2 == 0 ? ContentA() : ContentB()));
        packs.push_back(paths.last().toStdString());
    }
    // One listed first, so that Browse can be pressed at once.
    const QString first = program.WritePack("first.lvk", BuildPack(ContentA()));
    program.Add(first);
    packs.insert(packs.begin(), first.toStdString());
    program.dialogs.openAnswers.push_back(paths);
    program.Click("Button2");
    QCOMPARE(program.LabelText("Reading"), QString("Reading packs..."));

    const std::string output = program.temp.File("out.lvk");
    auto* ok = program.form3->findChild<QAbstractButton*>("Button1");
    size_t listedAtMerge = 0;
    ModalWatcher watcher(
        [&](QWidget* window) { return window == program.form3.get() && ok->isEnabled(); },
        [&](QWidget*) {
            listedAtMerge = program.form1->ListedPacks().size();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    program.dialogs.saveAnswers.push_back(QString::fromStdString(output));
    program.Click("Button3");
    QVERIFY(program.dialogs.saveFolders.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return watcher.Acted(); }, 20000));
    QCOMPARE(listedAtMerge, size_t{301});
    QCOMPARE(program.LabelText("Reading"), QString());
    QCOMPARE(program.Totals().last(), QString("301"));
    QCOMPARE(ReadFileBytes(output), EngineResult(packs));
}

#include "SaveFlowTest.moc"
