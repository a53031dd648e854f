#include "platform/uchardet_detector.h"

#include <uchardet.h>

#include <memory>
#include <type_traits>

namespace lintwin {

std::string UchardetDetector::detect(std::string_view sample) const {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    if (detector == nullptr || sample.empty()) {
        return {};
    }
    if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) {
        return {};
    }
    // Marks the end of the data, which lets the library settle on a charset before it is asked.
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset != nullptr ? std::string(charset) : std::string();
}

std::vector<std::string> UchardetDetector::knownEncodings() const {
    // The library names what it finds but cannot list it; these are the single-text
    // encodings it tells apart, UTF-16 and UTF-32 aside, which the loader reads by their marks.
    return {"UTF-8",        "WINDOWS-1252", "ISO-8859-1",   "ISO-8859-15",  "WINDOWS-1250",
            "ISO-8859-2",   "WINDOWS-1251", "ISO-8859-5",   "KOI8-R",       "IBM866",
            "IBM855",       "MAC-CYRILLIC", "WINDOWS-1253", "ISO-8859-7",   "WINDOWS-1254",
            "ISO-8859-9",   "WINDOWS-1255", "ISO-8859-8",   "WINDOWS-1256", "ISO-8859-6",
            "WINDOWS-1257", "ISO-8859-13",  "ISO-8859-4",   "ISO-8859-3",   "ISO-8859-10",
            "ISO-8859-16",  "WINDOWS-1258", "TIS-620",      "VISCII",       "SHIFT_JIS",
            "EUC-JP",       "ISO-2022-JP",  "GB18030",      "BIG5",         "EUC-TW",
            "EUC-KR",       "UHC",          "ISO-2022-KR",  "HZ-GB-2312",   "ISO-2022-CN"};
}

}  // namespace lintwin
