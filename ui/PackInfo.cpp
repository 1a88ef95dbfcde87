#include "ui/PackInfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace trackmint {

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("PackInfo", text);
}

QString Grouped(int64_t value)
{
    const QString separator =
        QCoreApplication::translate("PackInfo", ",", "separator between groups of digits");
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? u'-' + digits : digits;
}

// The plural forms of every language follow the last digits of a number, and
// the count Qt takes is an int.
int PluralCount(int64_t value)
{
    return static_cast<int>(value % 1000000);
}

constexpr std::array<const char*, 3> LevelCaptions = {QT_TRANSLATE_NOOP("PackInfo", "Easy: "),
                                                      QT_TRANSLATE_NOOP("PackInfo", "Medium: "),
                                                      QT_TRANSLATE_NOOP("PackInfo", "Hard: ")};

} // namespace

QString LevelCaptionText(TrackLevel level)
{
    return Translated(LevelCaptions[LevelIndex(level)]);
}

QString SizeText(int64_t bytes)
{
    const QString exact = bytes == 1 ? QCoreApplication::translate("PackInfo", "1 byte")
                                     : QCoreApplication::translate("PackInfo", "%1 bytes", nullptr,
                                                                   PluralCount(bytes))
                                           .arg(Grouped(bytes));
    constexpr int64_t mebibyte = int64_t{1} << 20;
    if (bytes < mebibyte)
        return exact;
    constexpr std::array<const char*, 4> units = {
        QT_TRANSLATE_NOOP("PackInfo", "MiB"), QT_TRANSLATE_NOOP("PackInfo", "GiB"),
        QT_TRANSLATE_NOOP("PackInfo", "TiB"), QT_TRANSLATE_NOOP("PackInfo", "PiB")};
    double scaled = static_cast<double>(bytes) / mebibyte;
    size_t unit = 0;
    // Up a unit wherever one decimal would round to 1024.0.
    while (scaled >= 1023.95 && unit + 1 < units.size()) {
        scaled /= 1024.0;
        ++unit;
    }
    const QString point = QCoreApplication::translate("PackInfo", ".", "decimal point");
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::number(scaled, 'f', 1).replace(u'.', point), Translated(units[unit]), exact);
}

QString PackToolTip(const LevelCounts& counts, int64_t size)
{
    QStringList lines;
    for (TrackLevel level : TrackLevels)
        lines << LevelCaptionText(level) + QString::number(counts[LevelIndex(level)]);
    lines << QCoreApplication::translate("PackInfo", "Size: ") + SizeText(size);
    return lines.join(u'\n');
}

} // namespace trackmint
