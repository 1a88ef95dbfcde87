#include "ui/PackPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits from start on, without their leading zeros.
QStringView DigitRun(QStringView text, qsizetype start, qsizetype& end)
{
    end = start;
    while (end < text.size() && IsAsciiDigit(text[end]))
        ++end;
    qsizetype first = start;
    while (first < end - 1 && text[first] == u'0')
        ++first;
    return text.sliced(first, end - first);
}

int CompareNatural(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            qsizetype endA = 0;
            qsizetype endB = 0;
            const QStringView numberA = DigitRun(a, i, endA);
            const QStringView numberB = DigitRun(b, j, endB);
            // Without leading zeros the longer run is the larger number, so
            // numbers of any length compare without overflow.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            if (const int order = numberA.compare(numberB); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a[i].toCaseFolded();
        const QChar foldedB = b[j].toCaseFolded();
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

bool IsPackName(const QString& path)
{
    return path.endsWith(PackExtension, Qt::CaseInsensitive);
}

QString WithLvkExtension(const QString& path)
{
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
    const int order = CompareNatural(a, b);
    if (order != 0)
        return order < 0;
    return a < b;
}

QStringList PacksInFolder(const QString& folder)
{
    QFileInfoList packs = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    packs.removeIf([](const QFileInfo& file) { return !IsPackName(file.fileName()); });
    std::sort(packs.begin(), packs.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return NaturalLess(a.fileName(), b.fileName());
    });
    QStringList paths;
    for (const QFileInfo& pack : packs)
        paths << pack.absoluteFilePath();
    return paths;
}

} // namespace trackmint
