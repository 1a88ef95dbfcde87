#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Translations.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The packs and folders to list at start; --help and --version print and end
// the program here.
QStringList StartPacks(const QApplication& application)
{
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Merges track packs (.lvk) level by level."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("PACK"),
                                  QStringLiteral("Packs, or folders of packs, to list at start."),
                                  QStringLiteral("[PACK...]"));
    options.process(application);
    return options.positionalArguments();
}

#ifndef _WIN32
// The last count arguments, which the parser took for packs, as the bytes
// they are, each made a full path against the current folder.
std::vector<std::string> RawPaths(int argc, char** argv, qsizetype count)
{
    std::vector<std::string> paths;
    const std::string here = QFile::encodeName(QDir::currentPath()).toStdString();
    for (int at = std::max(1, argc - static_cast<int>(count)); at < argc; ++at) {
        std::string path = argv[at];
        if (!path.empty() && path.front() != '/')
            path = here + '/' + path;
        paths.push_back(std::move(path));
    }
    return paths;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Before any window is made: the windows take their texts as they are built.
    const trackmint::Translations translations(QLocale::system());
    QApplication::setApplicationName(QStringLiteral("Trackmint"));
    QApplication::setApplicationVersion(QStringLiteral(TRACKMINT_VERSION));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/trackmint-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    const QStringList packs = StartPacks(application);

    trackmint::CollectionState state;
    trackmint::QtDialogs dialogs;
    // Without a base folder every merge fails and says why; the window opens
    // all the same.
    std::string workBase;
    trackmint::RunHandler(dialogs, nullptr, [&] { workBase = trackmint::DefaultWorkBase(); });
    const trackmint::WorkFolders folders = trackmint::WorkFoldersUnder(workBase);

    // Created in this order and alive until the end: the main window first,
    // whose creation prepares the work folders, then About, then Saving.
    trackmint::TForm1 form1(state, folders, dialogs);
    trackmint::TForm2 form2(&form1);
    trackmint::TForm3 form3(folders, dialogs, &form1);
    QObject::connect(&form1, &trackmint::TForm1::aboutRequested, &form2, &trackmint::TForm2::exec);
    QObject::connect(&form1, &trackmint::TForm1::saveRequested, &form3,
                     &trackmint::TForm3::SavePacks);

    form1.show();
#ifdef _WIN32
    form1.OpenPacks(packs);
#else
    // By the bytes the system named them by, as the command line takes them:
    // a name that is not in the locale's encoding still opens.
    form1.OpenPackPaths(RawPaths(argc, argv, packs.size()));
#endif
    return QApplication::exec();
}
