#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// Unicode full case folding of UTF-8 (so that É and é, or ß and SS, fold together), for
// comparing lines. Bytes that are not UTF-8 are kept as they are, so they compare as bytes.
class CaseFolder {
public:
    // Appends `text`, folded, to `out`.
    void appendFolded(std::string_view text, std::string& out);

private:
    void foldRun(std::string_view valid, std::string& out);

    std::u16string m_units;  // reused between lines
    std::u16string m_folded;
};

}  // namespace lintwin
