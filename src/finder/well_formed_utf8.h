#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// Text decoded from UTF-16 as a reader gets it: a surrogate the decoder wrote alone, and the
// mark it wrote for a final half unit, each become U+FFFD, so that the text is well-formed
// UTF-8. It may come in pieces cut anywhere; a surrogate's bytes cut off at the end of one
// piece are held for the next.
class WellFormedUtf8 {
public:
    // True when `decoded` would be appended as it stands.
    bool passesAsItIs(std::string_view decoded) const;
    void append(std::string_view decoded, std::string& out);
    // Ends the text: what is held of a surrogate cut short becomes U+FFFD.
    void finish(std::string& out);

private:
    // The bytes held of a surrogate's three: none, its first, or its first two.
    int m_held = 0;
};

// A whole text so.
std::string wellFormedUtf8(std::string_view decoded);

}  // namespace lintwin
