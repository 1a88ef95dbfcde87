#include "runtime/CodePage.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <string>

#ifdef TRACKMINT_HAVE_UCHARDET
#include <memory>
#include <uchardet/uchardet.h>
#endif

namespace trackmint {

namespace {

bool AllUtf8(const std::vector<std::string_view>& names)
{
    return std::all_of(names.begin(), names.end(), IsUtf8);
}

// The names one to a line, as one text for the detector: it judges better
// on all of them than on any one. Enough of them for any judgement.
std::string Sample(const std::vector<std::string_view>& names)
{
    constexpr size_t enough = size_t{1} << 20;
    std::string text;
    for (const std::string_view name : names) {
        if (text.size() + name.size() + 1 > enough)
            break;
        text.append(name);
        text += '\n';
    }
    return text;
}

#ifdef TRACKMINT_HAVE_UCHARDET
// uchardet names a charset only when it is sure of one.
std::optional<std::string_view> Detected(const std::string& text)
{
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), text.data(), text.size()) != 0)
        return std::nullopt;
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    if (charset == nullptr)
        return std::nullopt;
    return CodePage::Canonical(charset);
}
#else
std::optional<std::string_view> Detected(const std::string&)
{
    return std::nullopt;
}
#endif

} // namespace

std::string_view CodePage::Detect(const std::vector<std::string_view>& names)
{
    if (AllUtf8(names))
        return "utf-8";
    const std::optional<std::string_view> page = Detected(Sample(names));
    // Not UTF-8, whatever a detector says of text that is none.
    if (page && *page != "utf-8")
        return *page;
    return SystemName();
}

} // namespace trackmint
