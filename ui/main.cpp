#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QIcon>

#include <string>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trackmint"));
    QApplication::setApplicationVersion(QStringLiteral(TRACKMINT_VERSION));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/trackmint-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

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
    trackmint::TForm3 form3(state, folders, dialogs, &form1);
    QObject::connect(&form1, &trackmint::TForm1::aboutRequested, &form2, &trackmint::TForm2::exec);
    QObject::connect(&form1, &trackmint::TForm1::saveRequested, &form3,
                     &trackmint::TForm3::SavePacks);

    form1.show();
    return QApplication::exec();
}
