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

// The names go to the detector one to a line, as one text: it judges better
// on all of them than on any one. Enough of them for any judgement.
constexpr size_t EnoughSample = size_t{1} << 20;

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
    Detection detection;
    for (const std::string_view name : names)
        detection.Add(name);
    return detection.Page();
}

void CodePage::Detection::Add(std::string_view name)
{
    m_allUtf8 = m_allUtf8 && IsUtf8(name);
    if (m_sampleFull || m_sample.size() + name.size() + 1 > EnoughSample) {
        m_sampleFull = true;
        return;
    }
    m_sample.append(name);
    m_sample += '\n';
}

std::string_view CodePage::Detection::Page() const
{
    if (m_allUtf8)
        return "utf-8";
    const std::optional<std::string_view> page = Detected(m_sample);
    // Not UTF-8, whatever a detector says of text that is none.
    if (page && *page != "utf-8")
        return *page;
    return SystemName();
}

} // namespace trackmint
