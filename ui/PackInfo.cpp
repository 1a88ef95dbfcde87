/*
 * Builds the window's translated texts about packs: level names, check problems, file sizes, and a
 * tooltip that combines the level counts with the size. The texts are marked with
 * QT_TRANSLATE_NOOP in arrays indexed by LevelIndex and are translated only when asked for. The
 * check's texts are compared at compile time with the core's, so a problem's text can be matched
 * and translated; any text not in the list is shown as it comes.
 */
#include "ui/PackInfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <string_view>

namespace trackmint {

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("PackInfo", text);
}

QString Grouped(int64_t value)
{
    // The separator is itself translated, so a language can choose its own mark between groups of
    // digits.
    const QString separator =
        QCoreApplication::translate("PackInfo", ",", "separator between groups of digits");
    // Only the magnitude is grouped, and the sign goes back in front at the end: -1234567 gives
    // "1,234,567", then "-1,234,567".
    QString digits = QString::number(value < 0 ? -value : value);
    // Separators go in from the right: for the 7 digits of 1234567, at 4 and then at 1, giving
    // 1,234,567. The loop stops above 0, so no separator ever leads.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? u'-' + digits : digits;
}

// The plural forms of every language follow the last digits of a number, and
// the count Qt takes is an int.
int PluralCount(int64_t value)
{
    // Keeping the last six digits makes the count fit an int and still select the same plural
    // form: 3000001 gives 1.
    return static_cast<int>(value % 1000000);
}

constexpr std::array<const char*, 3> LevelCaptions = {QT_TRANSLATE_NOOP("PackInfo", "Easy: "),
                                                      QT_TRANSLATE_NOOP("PackInfo", "Medium: "),
                                                      QT_TRANSLATE_NOOP("PackInfo", "Hard: ")};

constexpr std::array<const char*, 3> LevelWords = {QT_TRANSLATE_NOOP("PackInfo", "easy"),
                                                   QT_TRANSLATE_NOOP("PackInfo", "medium"),
                                                   QT_TRANSLATE_NOOP("PackInfo", "hard")};

// The check's texts, each as the core has it, for the translation to find.
constexpr std::array<const char*, 7> CheckTexts = {
    QT_TRANSLATE_NOOP("PackCheck", "The header ends before this track's name does."),
    QT_TRANSLATE_NOOP("PackCheck", "The track's data start before the beginning of the file."),
    QT_TRANSLATE_NOOP("PackCheck", "The track's data start inside the header."),
    QT_TRANSLATE_NOOP("PackCheck", "The track's data start past the end of the file."),
    QT_TRANSLATE_NOOP("PackCheck", "The track's data end before they start."),
    QT_TRANSLATE_NOOP("PackCheck", "The track's data end past the end of the file."),
    QT_TRANSLATE_NOOP("PackCheck",
                      "The track's data start before those of the track before it in file order."),
};

constexpr bool CheckTextsAreTheCores()
{
    const std::array<std::string_view, 7> core = {
        CheckText::HeaderCut,     CheckText::StartsBeforeFile, CheckText::StartsInHeader,
        CheckText::StartsPastEnd, CheckText::EndsBeforeStart,  CheckText::EndsPastEnd,
        CheckText::OutOfOrder};
    for (size_t i = 0; i < core.size(); ++i)
        if (core[i] != std::string_view(CheckTexts[i]))
            return false;
    return true;
}
// The build fails if this list and the core's texts differ in any entry or in their order.
static_assert(CheckTextsAreTheCores());

} // namespace

QString LevelWordText(TrackLevel level)
{
    return Translated(LevelWords[LevelIndex(level)]);
}

QString ProblemText(const PackProblem& problem)
{
    QString text =
        QString::fromUtf8(problem.Text.data(), static_cast<qsizetype>(problem.Text.size()));
    // Only a text identical to one of the core's is translated; any other text stays as the check
    // wrote it.
    for (const char* known : CheckTexts)
        if (problem.Text == std::string_view(known))
            text = QCoreApplication::translate("PackCheck", known);
    // Example: a problem at hard, index 2 gives "hard 2: " followed by the text.
    return QStringLiteral("%1 %2: %3")
        .arg(LevelWordText(problem.Level))
        .arg(problem.Index)
        .arg(text);
}

QString LevelCaptionText(TrackLevel level)
{
    return Translated(LevelCaptions[LevelIndex(level)]);
}

QString SizeText(int64_t bytes)
{
    // The exact count is always built. Below a mebibyte it is the whole result, and above that it
    // follows the rounded size in parentheses.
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
