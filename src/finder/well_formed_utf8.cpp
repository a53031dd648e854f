#include "finder/well_formed_utf8.h"

#include "finder/line_break_search.h"
#include "finder/utf16_decoder.h"

namespace lintwin {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// A surrogate's first byte; its second is from A0 on, where the characters before U+E000
// that are no surrogates have theirs below.
constexpr char kSurrogateFirst = '\xED';
constexpr unsigned char kSurrogateSecondFrom = 0xA0;

// The first byte from `from` on that may be repaired, or the end.
std::size_t findToRepair(std::string_view decoded, std::size_t from) {
    const char* const begin = decoded.data();
    return static_cast<std::size_t>(
        findEitherByte(begin + from, begin + decoded.size(), kSurrogateFirst, kHalfUnitMark) -
        begin);
}

}  // namespace

bool WellFormedUtf8::passesAsItIs(std::string_view decoded) const {
    return m_held == 0 && findToRepair(decoded, 0) == decoded.size();
}

void WellFormedUtf8::append(std::string_view decoded, std::string& out) {
    out.reserve(out.size() + decoded.size());
    std::size_t i = 0;
    // A surrogate begun in the piece before.
    for (; m_held > 0 && i < decoded.size(); ++i) {
        if (m_held == 1 && static_cast<unsigned char>(decoded[i]) < kSurrogateSecondFrom) {
            out += kSurrogateFirst;  // a character before U+E000 that is no surrogate
            m_held = 0;
            break;
        }
        if (++m_held == 3) {
            out += kReplacement;
            m_held = 0;
        }
    }
    while (i < decoded.size()) {
        const std::size_t at = findToRepair(decoded, i);
        out.append(decoded, i, at - i);
        if (at == decoded.size()) {
            return;
        }
        if (decoded[at] == kHalfUnitMark) {
            out += kReplacement;
            i = at + 1;
        } else if (at + 1 == decoded.size()) {
            m_held = 1;
            return;
        } else if (static_cast<unsigned char>(decoded[at + 1]) < kSurrogateSecondFrom) {
            out += kSurrogateFirst;
            i = at + 1;
        } else if (at + 2 == decoded.size()) {
            m_held = 2;
            return;
        } else {
            out += kReplacement;
            i = at + 3;
        }
    }
}

void WellFormedUtf8::finish(std::string& out) {
    if (m_held > 0) {
        out += kReplacement;
        m_held = 0;
    }
}

std::string wellFormedUtf8(std::string_view decoded) {
    std::string out;
    WellFormedUtf8 text;
    text.append(decoded, out);
    text.finish(out);
    return out;
}

}  // namespace lintwin
