// Times the Qt Tracks window over one large pack, as a user meets it:
// bench_tracks_window PACK [TEXT] opens the window of PACK, and prints the
// time to its first rows and to every name read, then types TEXT (default
// "k 12") into Find one key at a time, each key given when the one before
// has answered, and prints the slowest answer, the window's longest stall
// and the program's resident memory with the window open. Run it with
// QT_QPA_PLATFORM=offscreen, or under Xvfb.

#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/TracksWindow.h"
#include "ui/ViewTexts.h"
#include "view/TracksView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The resident set, in MB, as the system counts it.
double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tracks_window PACK [TEXT]\n");
        return 2;
    }
    const std::string text = argc > 2 ? argv[2] : "k 12";
    using namespace trackmint;
    CollectionState state;
    state.Add(argv[1]);
    const double listed = ResidentMegabytes();

    // A timer that should fire every 10 ms: its longest gap is the longest
    // time the window did not take its events.
    QElapsedTimer beat;
    qint64 stall = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] { stall = std::max(stall, beat.restart()); });

    QElapsedTimer clock;
    clock.start();
    TracksView tracks(state, 0, QtTexts(), NamesRead::OnWorker);
    QtDialogs dialogs;
    TracksWindow window(tracks, dialogs);
    window.show();
    beat.start();
    pulse.start(10);
    while (window.Table().rowCount() == 0 && window.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 firstRows = clock.elapsed();
    while (window.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 allRows = clock.elapsed();
    const double open = ResidentMegabytes();

    auto* find = window.findChild<QLineEdit*>(QStringLiteral("Find"));
    qint64 slowest = 0;
    for (const char c : text) {
        clock.restart();
        QTest::keyClick(find, c);
        while (window.Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        slowest = std::max(slowest, clock.elapsed());
    }
    std::printf("tracks: %zu\n", tracks.TrackCount());
    std::printf("first rows: %lld ms\nevery name read: %lld ms\n",
                static_cast<long long>(firstRows), static_cast<long long>(allRows));
    std::printf("slowest Find key: %lld ms (%zu rows found)\n", static_cast<long long>(slowest),
                tracks.ShownCount());
    std::printf("longest stall of the window: %lld ms\n", static_cast<long long>(stall));
    std::printf("resident: %.0f MB listed, %.0f MB with the Tracks window open\n", listed, open);
    return 0;
}
