#include "ui/ErrorBox.h"

#include "runtime/IoError.h"
#include "ui/PackPaths.h"

#include <QCoreApplication>

#include <string_view>

namespace trackmint {

namespace {

// The run time's errors by their code, and the English the window
// translates. The English must stay the run time's own, so that a missing
// translation shows exactly what the command line prints.
struct KnownError
{
    IoCode code;
    const char* english;
};

constexpr KnownError KnownErrors[] = {
    {IoCode::FileNotFound, QT_TRANSLATE_NOOP("IoError", "File not found")},
    {IoCode::PathNotFound, QT_TRANSLATE_NOOP("IoError", "Path not found")},
    {IoCode::InvalidFilename, QT_TRANSLATE_NOOP("IoError", "Invalid filename")},
    {IoCode::AccessDenied, QT_TRANSLATE_NOOP("IoError", "File access denied")},
    {IoCode::ReadBeyondEnd, QT_TRANSLATE_NOOP("IoError", "Read beyond end of file")},
    {IoCode::DiskFull, QT_TRANSLATE_NOOP("IoError", "Disk full")},
    {IoCode::FileTooLarge, QT_TRANSLATE_NOOP("IoError", "File too large")},
    {IoCode::OutOfMemory, QT_TRANSLATE_NOOP("IoError", "Out of memory")},
    {IoCode::MergeBusy, QT_TRANSLATE_NOOP("IoError", "Another merge is using the work folder")},
    {IoCode::PackTooLarge,
     QT_TRANSLATE_NOOP("IoError",
                       "Merged pack would be larger than 2 GiB, the most a pack can hold")},
    {IoCode::WorkFolderSymbolicLink,
     QT_TRANSLATE_NOOP("IoError", "Work folder is a symbolic link")},
    {IoCode::WorkFolderNotOwned, QT_TRANSLATE_NOOP("IoError", "Work folder is not owned by you")},
    {IoCode::WorkFolderUnsafe, QT_TRANSLATE_NOOP("IoError", "Work folder has unsafe permissions")},
    {IoCode::WorkFolderNotAFolder, QT_TRANSLATE_NOOP("IoError", "Work folder is not a folder")},
    {IoCode::OutputNotAFile,
     QT_TRANSLATE_NOOP("IoError", "Output exists and is not a regular file")},
    {IoCode::PackChanged, QT_TRANSLATE_NOOP("IoError", "Pack changed while it was being merged")},
    {IoCode::BlockInHeader, QT_TRANSLATE_NOOP("IoError", "Track data start inside the header")},
};

constexpr bool EnglishIsTheRunTimes()
{
    for (const KnownError& known : KnownErrors)
        if (IoCodeText(known.code) != std::string_view(known.english))
            return false;
    return true;
}
static_assert(EnglishIsTheRunTimes());

// The one place an error is matched to its entry. The system's own texts
// (IoCode::System) have none and are shown as they are.
const KnownError* FindKnown(const IoError& error)
{
    for (const KnownError& known : KnownErrors)
        if (error.Code() == known.code)
            return &known;
    return nullptr;
}

} // namespace

QString IoErrorText(const IoError& error)
{
    if (const KnownError* known = FindKnown(error))
        return QCoreApplication::translate("IoError", known->english);
    return QString::fromStdString(error.Text());
}

void ShowIoError(DialogProvider& dialogs, QWidget* parent, const IoError& error)
{
    dialogs.ShowError(parent, IoErrorText(error), PathText(error.Path()));
}

void ShowOtherError(DialogProvider& dialogs, QWidget* parent, const std::exception& error)
{
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()), QString());
}

} // namespace trackmint
