/*
 * Composes the texts the views show from the catalogue. Translate returns each Text's English, and
 * Plural and FormatText fill in %n and %1 to %9. The number and size helpers use the group
 * separator and decimal point taken from the catalogue. Pack-check problems and I/O errors are
 * matched to catalogue texts by their English text or their code so the translator can render
 * them, and unmatched ones are shown as they came.
 */
#include "view/Texts.h"

#include <cstdio>
#include <string_view>

namespace trackmint {

std::string Translator::Translate(const Text& text) const
{
    return text.English;
}

// Each "%n" is replaced by the count in decimal and every other character is copied, so a "%" not
// followed by "n" stays. With "%n packs" and 3 the result is "3 packs".
std::string Translator::Plural(const Text& text, int64_t count) const
{
    const std::string translated = Translate(text);
    const std::string number = std::to_string(count);
    std::string out;
    for (size_t at = 0; at < translated.size(); ++at) {
        if (translated.compare(at, 2, "%n") == 0) {
            out += number;
            ++at;
        } else {
            out += translated[at];
        }
    }
    return out;
}

const Translator& EnglishTexts()
{
    static const Translator english;
    return english;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

// %1 to %9 take the argument at that position. A placeholder with no argument, %0, or a % before
// anything else is copied literally. With "%1 of %2" and {"3", "7"} the result is "3 of 7".
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
            const auto number = static_cast<size_t>(text[at + 1] - '1');
            if (number < args.size()) {
                out += *(args.begin() + number);
                ++at;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

// Counts that fit an int are returned as they are. Others map to one million plus their
// magnitude's remainder by a million, so -5 gives 1000005 and 3000000000 gives 1000000.
int PluralChooser(int64_t count)
{
    constexpr int64_t largest = 2147483647;
    if (count >= 0 && count <= largest)
        return static_cast<int>(count);
    const int64_t magnitude = count < 0 ? -(count % 1000000) : count % 1000000;
    // Above a million, so that "1" alone never picks the singular of a
    // language whose singular is only for one.
    return static_cast<int>(1000000 + magnitude);
}

std::span<const Text* const> AllTexts()
{
    return Texts::Catalogue;
}

std::string LevelCaptionText(const Translator& tr, TrackLevel level)
{
    static constexpr std::array<const Text*, 3> captions = {&Texts::Easy, &Texts::Medium,
                                                            &Texts::Hard};
    return tr.Translate(*captions[LevelIndex(level)]);
}

std::string LevelWordText(const Translator& tr, TrackLevel level)
{
    static constexpr std::array<const Text*, 3> words = {&Texts::EasyWord, &Texts::MediumWord,
                                                         &Texts::HardWord};
    return tr.Translate(*words[LevelIndex(level)]);
}

std::string LevelColumnText(const Translator& tr, TrackLevel level)
{
    static constexpr std::array<const Text*, 3> names = {&Texts::EasyLevel, &Texts::MediumLevel,
                                                         &Texts::HardLevel};
    return tr.Translate(*names[LevelIndex(level)]);
}

std::string GroupedNumber(const Translator& tr, int64_t value)
{
    const std::string separator = tr.Translate(Texts::GroupSeparator);
    // The magnitude is taken in unsigned arithmetic so the most negative int64_t does not
    // overflow. Digits are grouped from the right: for 1234567 a separator goes before index 1 and
    // index 4, giving 1, 234, 567.
    const uint64_t magnitude =
        value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out = value < 0 ? "-" : "";
    for (size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0)
            out += separator;
        out += digits[at];
    }
    return out;
}

// Below one mebibyte only the exact count is shown. Above it, a value with one decimal and its
// unit is followed by the exact count in parentheses: 1048576 bytes scales to 1.0 in the MiB unit.
std::string SizeText(const Translator& tr, int64_t bytes)
{
    std::string exact =
        bytes == 1 ? tr.Translate(Texts::OneByte)
                   : FormatText(tr.Plural(Texts::Bytes, bytes), {GroupedNumber(tr, bytes)});
    constexpr int64_t mebibyte = int64_t{1} << 20;
    if (bytes < mebibyte)
        return exact;
    static constexpr std::array<const Text*, 4> units = {&Texts::MiB, &Texts::GiB, &Texts::TiB,
                                                         &Texts::PiB};
    double scaled = static_cast<double>(bytes) / mebibyte;
    size_t unit = 0;
    // Up a unit wherever one decimal would round to 1024.0.
    while (scaled >= 1023.95 && unit + 1 < units.size()) {
        scaled /= 1024.0;
        ++unit;
    }
    std::array<char, 64> number{};
    std::snprintf(number.data(), number.size(), "%.1f", scaled);
    std::string shown = number.data();
    const size_t point = shown.find('.');
    // The point written by %.1f is replaced by the translated decimal point.
    if (point != std::string::npos)
        shown.replace(point, 1, tr.Translate(Texts::DecimalPoint));
    return shown + ' ' + tr.Translate(*units[unit]) + " (" + exact + ')';
}

namespace {

// Matches a problem text against the English of the known check texts so it can be translated;
// nullptr means it is shown as found.
const Text* CheckTextOf(std::string_view text)
{
    static constexpr std::array<const Text*, 8> checks = {
        &Texts::HeaderCut,     &Texts::StartsBeforeFile, &Texts::StartsInHeader,
        &Texts::StartsPastEnd, &Texts::EndsBeforeStart,  &Texts::EndsPastEnd,
        &Texts::OutOfOrder,    &Texts::PastLargestPack};
    for (const Text* check : checks)
        if (text == check->English)
            return check;
    return nullptr;
}

// System has no fixed text and falls through to nullptr, leaving IoErrorText to look at the
// error's own text.
const Text* IoTextOf(IoCode code)
{
    using namespace Texts;
    switch (code) {
    case IoCode::FileNotFound:
        return &FileNotFound;
    case IoCode::PathNotFound:
        return &PathNotFound;
    case IoCode::InvalidFilename:
        return &InvalidFilename;
    case IoCode::AccessDenied:
        return &AccessDenied;
    case IoCode::ReadBeyondEnd:
        return &ReadBeyondEnd;
    case IoCode::DiskFull:
        return &DiskFull;
    case IoCode::FileTooLarge:
        return &FileTooLarge;
    case IoCode::OutOfMemory:
        return &OutOfMemory;
    case IoCode::MergeBusy:
        return &MergeBusy;
    case IoCode::PackTooLarge:
        return &PackTooLarge;
    case IoCode::WorkFolderSymbolicLink:
        return &WorkFolderSymbolicLink;
    case IoCode::WorkFolderNotOwned:
        return &WorkFolderNotOwned;
    case IoCode::WorkFolderUnsafe:
        return &WorkFolderUnsafe;
    case IoCode::WorkFolderNotAFolder:
        return &WorkFolderNotAFolder;
    case IoCode::OutputNotAFile:
        return &OutputNotAFile;
    case IoCode::PackChanged:
        return &PackChangedMerging;
    case IoCode::BlockInHeader:
        return &BlockInHeader;
    case IoCode::System:
        break;
    }
    return nullptr;
}

} // namespace

// Level word, track index and text; an unknown problem text is kept as the check gave it.
std::string ProblemText(const Translator& tr, const PackProblem& problem)
{
    const Text* known = CheckTextOf(problem.Text);
    const std::string text = known ? tr.Translate(*known) : std::string(problem.Text);
    return LevelWordText(tr, problem.Level) + ' ' + std::to_string(problem.Index) + ": " + text;
}

// Known codes use their catalogue text. Otherwise an error whose text equals the English of one of
// the listed system texts is translated, and anything else is shown as the error gave it.
std::string IoErrorText(const Translator& tr, const IoError& error)
{
    if (const Text* known = IoTextOf(error.Code()))
        return tr.Translate(*known);
    static constexpr std::array<const Text*, 5> ownSystemTexts = {
        &Texts::WorkFolderNotEntered, &Texts::OutputInSystemFolder, &Texts::TreeLink,
        &Texts::TreeNotAFolder, &Texts::FolderNotEmpty};
    for (const Text* own : ownSystemTexts)
        if (error.Text() == own->English)
            return tr.Translate(*own);
    return error.Text();
}

} // namespace trackmint
