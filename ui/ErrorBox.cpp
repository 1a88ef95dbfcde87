#include "ui/ErrorBox.h"

#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "ui/PackPaths.h"

#include <QCoreApplication>

#include <string_view>

namespace trackmint {

namespace {

// The run time's errors by the text it raises them with, and the English the
// window translates. The English must stay the run time's own, so that a
// missing translation shows exactly what the command line prints.
struct KnownError
{
    std::string_view key;
    const char* english;
};

constexpr KnownError KnownErrors[] = {
    {IoText::FileNotFound, QT_TRANSLATE_NOOP("IoError", "File not found")},
    {IoText::InvalidFilename, QT_TRANSLATE_NOOP("IoError", "Invalid filename")},
    {IoText::AccessDenied, QT_TRANSLATE_NOOP("IoError", "File access denied")},
    {IoText::ReadBeyondEnd, QT_TRANSLATE_NOOP("IoError", "Read beyond end of file")},
    {IoText::DiskFull, QT_TRANSLATE_NOOP("IoError", "Disk full")},
    {MergeText::Busy, QT_TRANSLATE_NOOP("IoError", "Another merge is using the work folder")},
    {MergeText::TooLarge,
     QT_TRANSLATE_NOOP("IoError",
                       "Merged pack would be larger than 2 GiB, the most a pack can hold")},
    {WorkFolderText::SymbolicLink, QT_TRANSLATE_NOOP("IoError", "Work folder is a symbolic link")},
    {WorkFolderText::NotOwned, QT_TRANSLATE_NOOP("IoError", "Work folder is not owned by you")},
    {WorkFolderText::Unsafe, QT_TRANSLATE_NOOP("IoError", "Work folder has unsafe permissions")},
    {WorkFolderText::NotAFolder, QT_TRANSLATE_NOOP("IoError", "Work folder is not a folder")},
};

constexpr bool EnglishIsTheRunTimes()
{
    for (const KnownError& known : KnownErrors)
        if (known.key != std::string_view(known.english))
            return false;
    return true;
}
static_assert(EnglishIsTheRunTimes());

// The one place an error is matched to its entry.
const KnownError* FindKnown(const IoError& error)
{
    for (const KnownError& known : KnownErrors)
        if (error.Text() == known.key)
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
