#pragma once

#include "platform/encoding_detector.h"

namespace lintwin {

// Detection by the uchardet library, which weighs byte patterns of many languages.
class UchardetDetector final : public EncodingDetector {
public:
    std::string detect(std::string_view sample) const override;
    std::vector<std::string> knownEncodings() const override;
};

}  // namespace lintwin
