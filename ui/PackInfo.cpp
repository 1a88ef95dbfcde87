#include "ui/PackInfo.h"

#include <QStringList>

#include <array>

namespace trackmint {

namespace {

QString Grouped(int64_t value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return value < 0 ? u'-' + digits : digits;
}

} // namespace

QString SizeText(int64_t bytes)
{
    const QString exact =
        bytes == 1 ? QStringLiteral("1 byte") : Grouped(bytes) + QStringLiteral(" bytes");
    constexpr int64_t mebibyte = int64_t{1} << 20;
    if (bytes < mebibyte)
        return exact;
    constexpr std::array<const char*, 4> units = {"MiB", "GiB", "TiB", "PiB"};
    double scaled = static_cast<double>(bytes) / mebibyte;
    size_t unit = 0;
    // Up a unit wherever one decimal would round to 1024.0.
    while (scaled >= 1023.95 && unit + 1 < units.size()) {
        scaled /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::number(scaled, 'f', 1), QString::fromLatin1(units[unit]), exact);
}

QString PackToolTip(const LevelCounts& counts, int64_t size)
{
    QStringList lines;
    for (TrackLevel level : TrackLevels)
        lines << QString::fromUtf8(LevelCaption(level)) +
                     QString::number(counts[LevelIndex(level)]);
    lines << QStringLiteral("Size: ") + SizeText(size);
    return lines.join(u'\n');
}

} // namespace trackmint
