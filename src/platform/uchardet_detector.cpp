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
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset != nullptr ? std::string(charset) : std::string();
}

}  // namespace lintwin
