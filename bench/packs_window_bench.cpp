// Times adding many packs to the Qt main window, as a user meets it:
// bench_packs_window FOLDER opens the packs directly inside FOLDER, as the
// command line does, and prints the time until every one is listed and the
// window's longest stall meanwhile (a 10 ms timer's longest gap).
// bench_packs_window --sync FOLDER reads them as Add did on the window's
// thread, for comparison. Run it with QT_QPA_PLATFORM=offscreen, or under
// Xvfb.

#include "merge/WorkFolder.h"
#include "runtime/Folders.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/ViewTexts.h"
#include "view/PacksView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool sync = argc > 2 && std::string(argv[1]) == "--sync";
    if (argc < 2 || (argc > 2 && !sync)) {
        std::fprintf(stderr, "usage: bench_packs_window [--sync] FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    using namespace trackmint;
    CollectionState state;
    QtDialogs dialogs;
    const QString work = QDir::temp().filePath(QStringLiteral("trackmint-bench-work"));
    TForm1 window(state, WorkFoldersUnder(work.toStdString()), dialogs);
    window.show();

    QElapsedTimer beat;
    qint64 stall = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] { stall = std::max(stall, beat.restart()); });
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    beat.start();
    pulse.start(10);
    size_t listed = 0;
    if (sync) {
        // What Add did before: every header read on the window's thread.
        CollectionState direct;
        PacksView view(direct, QtTexts());
        QTimer::singleShot(0, [&] { listed = view.Add({folder}, AddFrom::Named).Rows.size(); });
        while (listed == 0 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    } else {
        window.OpenPackPaths({folder});
        while (window.Reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        listed = window.View().RowCount();
    }
    const qint64 all = clock.elapsed();
    // The last rows painted, and one more beat.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::printf("packs listed: %zu\nevery pack listed: %lld ms\n", listed,
                static_cast<long long>(all));
    std::printf("longest stall of the window: %lld ms\n", static_cast<long long>(stall));
    return 0;
}
