#include "runtime/CodePage.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <mlang.h>
#include <objbase.h>
#elif defined(TRACKMINT_HAVE_UCHARDET)
#include <memory>
#include <uchardet/uchardet.h>
#endif

namespace trackmint {

namespace {

// The names go to the detector one to a line, as one text: it judges better
// on all of them than on any one. Enough of them for any judgement.
constexpr size_t EnoughSample = size_t{1} << 20;

#ifdef _WIN32
// MLang's detector, through COM; nothing when it is missing or unsure.
std::optional<std::string_view> Detected(const std::string& text)
{
    // {275C23E2-3747-11D0-9FEA-00AA003F8646} and {DCCFC164-2B38-11D2-B7EC-00C04F8F5D9A}
    constexpr CLSID multiLanguage = {
        0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
    constexpr IID multiLanguage2 = {
        0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};
    // A thread whose COM is set up otherwise (a window's) keeps it.
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::optional<std::string_view> page;
    IMultiLanguage2* detector = nullptr;
    if (SUCCEEDED(CoCreateInstance(multiLanguage, nullptr, CLSCTX_INPROC_SERVER, multiLanguage2,
                                   reinterpret_cast<void**>(&detector)))) {
        std::string bytes = text;
        INT size = static_cast<INT>(bytes.size());
        DetectEncodingInfo found[4] = {};
        INT count = 4;
        if (detector->DetectInputCodepage(MLDETECTCP_8BIT, 0, bytes.data(), &size, found, &count) ==
                S_OK &&
            count > 0 && found[0].nConfidence > 0)
            page = CodePage::Canonical(std::to_string(found[0].nCodePage));
        detector->Release();
    }
    if (SUCCEEDED(initialized))
        CoUninitialize();
    return page;
}
#elif defined(TRACKMINT_HAVE_UCHARDET)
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
