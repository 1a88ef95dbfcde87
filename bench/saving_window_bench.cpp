// Times Cancel in the Qt Saving window: bench_saving_window SECONDS OUTPUT
// PACK... merges the packs into OUTPUT through the window, presses its
// Cancel after SECONDS and prints the time until the window says how the
// merge ended, and what. Run it with QT_QPA_PLATFORM=offscreen, or under
// Xvfb; bench/cancel_bench.sh checks that OUTPUT is as it was.

#include "merge/WorkFolder.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/Unit3.h"
#include "ui/ViewTexts.h"
#include "view/PacksView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_saving_window SECONDS OUTPUT PACK...\n");
        return 2;
    }
    using namespace trackmint;
    try {
        const int wait = static_cast<int>(std::stod(argv[1]) * 1000);
        CollectionState state;
        PacksView view(state, QtTexts());
        for (int i = 3; i < argc; ++i)
            state.Add(argv[i]);
        const WorkFolders folders =
            WorkFoldersUnder(QDir::tempPath().toStdString() + "/trackmint-bench");
        PrepareWorkFolders(folders);
        QtDialogs dialogs;
        TForm3 saving(folders, dialogs);

        QElapsedTimer pressed;
        bool cancelled = false;
        qint64 stopped = -1;
        QTimer::singleShot(wait, &saving, [&] {
            if (!saving.MergeRunning())
                return;
            pressed.start();
            cancelled = true;
            saving.findChild<QAbstractButton*>(QStringLiteral("Button2"))->click();
        });
        // The window says how the merge ended once its outcome is in.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!saving.LastOutcome())
                return;
            watch.stop();
            if (cancelled)
                stopped = pressed.elapsed();
            saving.findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
        });
        watch.start(1);
        saving.SavePacks(view.Request(argv[2]));
        std::printf(
            "said: %s\n",
            saving.findChild<QLabel*>(QStringLiteral("Label2"))->text().toUtf8().constData());
        if (cancelled)
            std::printf("Cancel to the end: %lld ms\n", static_cast<long long>(stopped));
        else
            std::printf("the merge ended before Cancel\n");
    } catch (const IoError& error) {
        std::fprintf(stderr, "bench_saving_window: %s: %s\n", error.Path().c_str(),
                     error.Text().c_str());
        return 1;
    }
    return 0;
}
