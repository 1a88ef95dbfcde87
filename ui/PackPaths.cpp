#include "ui/PackPaths.h"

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

QString WithLvkExtension(const QString& path)
{
    const QString extension = QStringLiteral(".lvk");
    if (path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

QString FolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

} // namespace trackmint
