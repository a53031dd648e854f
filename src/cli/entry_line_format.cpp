#include "cli/entry_line_format.h"

#include "cli/entry_lines.h"
#include "finder/result_entry.h"

#include <algorithm>
#include <cstring>

namespace lintwin {

namespace {

// With its record end.
constexpr std::size_t kEntryFrame = kResultEntryFrame + 1;
constexpr std::size_t kPadded = 64;

std::size_t moveSize(std::size_t size) {
    return size <= 16 ? 16 : size <= 32 ? 32 : size <= kPadded ? 64 : 0;
}

// Writes the entries of one group, all of one line's text. A text of up to 64 bytes is
// copied in one move of a fixed size, with no call and no branch on its length; the size is
// chosen once for the group. The move reads on past the line, in the text itself, which
// `textEnd` ends; only a line too near that end is first copied to a padded place of its own.
class GroupWriter {
public:
    GroupWriter(std::string_view line, const char* textEnd, char recordEnd)
        : m_line(line), m_recordEnd(recordEnd) {
        const std::size_t move = moveSize(line.size());
        if (move == 0) {
            return;
        }
        m_moved = line.data();
        if (static_cast<std::size_t>(textEnd - line.data()) < move) {
            std::memset(m_padded, 0, kPadded);
            if (!line.empty()) {
                std::memcpy(m_padded, line.data(), line.size());
            }
            m_moved = m_padded;
        }
    }

    // Entries for the 0-based line numbers in [first, last); returns where they end.
    char* write(char* out, const std::uint64_t* first, const std::uint64_t* last) const {
        switch (moveSize(m_line.size())) {
            case 16:
                return writeMoved<16>(out, first, last);
            case 32:
                return writeMoved<32>(out, first, last);
            case 64:
                return writeMoved<64>(out, first, last);
            default:
                for (; first != last; ++first) {
                    out = writeResultEntryHead(out, *first + 1);
                    std::memcpy(out, m_line.data(), m_line.size());
                    out += m_line.size();
                    *out++ = m_recordEnd;
                }
                return out;
        }
    }

private:
    template <std::size_t kMove>
    char* writeMoved(char* out, const std::uint64_t* first, const std::uint64_t* last) const {
        for (; first != last; ++first) {
            out = writeResultEntryHead(out, *first + 1);
            std::memcpy(out, m_moved, kMove);
            out += m_line.size();
            *out++ = m_recordEnd;
        }
        return out;
    }

    std::string_view m_line;
    const char* m_moved = nullptr;
    char m_recordEnd;
    char m_padded[kPadded];
};

}  // namespace

std::size_t EntryLineFormat::room(const GroupPart& part) const {
    // The move's overrun included.
    const std::size_t entry = kEntryFrame + std::max(part.text.size(), moveSize(part.text.size()));
    return static_cast<std::size_t>(part.last - part.first) * entry;
}

char* EntryLineFormat::write(char* out, const GroupPart& part) const {
    return GroupWriter(part.text, part.textEnd, recordEnd()).write(out, part.first, part.last);
}

void EntryLineFormat::appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                                  std::string_view text) const {
    appendGroupCountLine(out, size, firstLine, text, recordEnd());
}

}  // namespace lintwin
