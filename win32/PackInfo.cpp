/*
 * Formats pack facts for the windows in the text table's language. Level captions and words are
 * looked up by level index, the check's problems are mapped from the core's texts onto the
 * table's, and sizes get grouped digits and binary units.
 */
#include "win32/PackInfo.h"

#include "win32/Texts.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace trackmint {

namespace {

std::wstring Grouped(const TextTable& texts, int64_t value)
{
    const std::wstring separator = texts.Get(TextId::GroupSeparator);
    std::wstring digits = std::to_wstring(value < 0 ? -value : value);
    // Separators go in every three digits from the right: for "1234567", at 4 gives "1234,567",
    // then at 1 gives "1,234,567", and at -2 ends the loop; three digits or fewer get none.
    for (ptrdiff_t at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), separator);
    return value < 0 ? L'-' + digits : digits;
}

} // namespace

std::wstring LevelCaptionText(const TextTable& texts, TrackLevel level)
{
    // The entries run easy, medium, hard, and the lookup relies on LevelIndex indexing them in
    // that order.
    constexpr std::array<unsigned, 3> ids = {TextId::Easy, TextId::Medium, TextId::Hard};
    return texts.Get(ids[LevelIndex(level)]);
}

std::wstring LevelWordText(const TextTable& texts, TrackLevel level)
{
    constexpr std::array<unsigned, 3> ids = {TextId::EasyWord, TextId::MediumWord,
                                             TextId::HardWord};
    return texts.Get(ids[LevelIndex(level)]);
}

std::wstring ProblemText(const TextTable& texts, const PackProblem& problem)
{
    // The check's texts, each as the core has it, for the table to find.
    const std::array<std::pair<std::string_view, unsigned>, 7> known = {{
        {CheckText::HeaderCut, TextId::HeaderCut},
        {CheckText::StartsBeforeFile, TextId::StartsBeforeFile},
        {CheckText::StartsInHeader, TextId::StartsInHeader},
        {CheckText::StartsPastEnd, TextId::StartsPastEnd},
        {CheckText::EndsBeforeStart, TextId::EndsBeforeStart},
        {CheckText::EndsPastEnd, TextId::EndsPastEnd},
        {CheckText::OutOfOrder, TextId::OutOfOrder},
    }};
    std::wstring text = WideText(problem.Text);
    // A text not in known is shown as the core wrote it, widened.
    for (const auto& [core, id] : known)
        if (problem.Text == core)
            text = texts.Get(id);
    // Level hard with index 2 gives "hard 2: " followed by the text.
    return LevelWordText(texts, problem.Level) + L' ' + std::to_wstring(problem.Index) + L": " +
           text;
}

std::wstring SizeText(const TextTable& texts, int64_t bytes)
{
    // One byte has its own text; for any other count the plural form is chosen from bytes %
    // 1000000, so 1,234,567 bytes picks the form for 234567.
    const std::wstring exact = bytes == 1 ? texts.Get(TextId::OneByte)
                                          : FormatText(texts.Plural(TextId::Bytes, bytes % 1000000),
                                                       {Grouped(texts, bytes)});
    constexpr int64_t mebibyte = int64_t{1} << 20;
    // Below 1 MiB only the exact count is shown.
    if (bytes < mebibyte)
        return exact;
    constexpr std::array<unsigned, 4> units = {TextId::MiB, TextId::GiB, TextId::TiB, TextId::PiB};
    double scaled = static_cast<double>(bytes) / mebibyte;
    size_t unit = 0;
    // Up a unit wherever one decimal would round to 1024.0.
    while (scaled >= 1023.95 && unit + 1 < units.size()) {
        scaled /= 1024.0;
        ++unit;
    }
    std::array<wchar_t, 32> number{};
    std::swprintf(number.data(), number.size(), L"%.1f", scaled);
    std::wstring shown = number.data();
    const size_t point = shown.find(L'.');
    // The first '.' from "%.1f" is replaced by the table's decimal point.
    if (point != std::wstring::npos)
        shown.replace(point, 1, texts.Get(TextId::DecimalPoint));
    return shown + L' ' + texts.Get(units[unit]) + L" (" + exact + L')';
}

std::wstring PackToolTip(const TextTable& texts, const LevelCounts& counts, int64_t size)
{
    std::wstring tip;
    for (TrackLevel level : TrackLevels)
        tip += LevelCaptionText(texts, level) + std::to_wstring(counts[LevelIndex(level)]) + L'\n';
    return tip + texts.Get(TextId::Size) + SizeText(texts, size);
}

} // namespace trackmint
