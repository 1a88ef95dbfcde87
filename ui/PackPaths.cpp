/*
 * Converts paths between Qt strings and the core's byte strings, and wraps the core's listing of
 * packs in a folder. On Windows the bytes are the UTF-8 of the QString. Elsewhere they are in the
 * encoding Qt uses for file names, so a path taken through PathBytes and back through PathText
 * comes out the same.
 */
#include "ui/PackPaths.h"

#include "format/PackFolder.h"
#include "runtime/IoError.h"

#include <QFile>
#include <QFileInfo>

namespace trackmint {

std::string PathBytes(const QString& path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString PathText(const std::string& path)
{
#ifdef _WIN32
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

namespace {
const QString PackExtension = QStringLiteral(".lvk");
} // namespace

bool IsPackName(const QString& path)
{
    return path.endsWith(PackExtension, Qt::CaseInsensitive);
}

QString WithLvkExtension(const QString& path)
{
    // Case is ignored, so "Pack.LVK" stays as it is and "pack.txt" becomes "pack.txt.lvk".
    if (IsPackName(path))
        return path;
    return path + PackExtension;
}

QString FolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

bool NaturalLess(const QString& a, const QString& b)
{
    // Compares with the core's ordering, applied to the UTF-8 bytes of both names.
    return NaturalLess(a.toStdString(), b.toStdString());
}

QStringList PacksInFolder(const QString& folder)
{
    // The same packs, in the same order, as the command line takes for a
    // folder.
    QStringList paths;
    try {
        for (const std::string& pack :
             trackmint::PacksInFolder(PathBytes(QFileInfo(folder).absoluteFilePath())))
            paths << QFileInfo(PathText(pack)).absoluteFilePath();
    } catch (const IoError&) {
        // None, as for a folder with no packs.
    }
    return paths;
}

} // namespace trackmint
