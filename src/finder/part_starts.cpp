/*
 * Collects the line starts of a text part by part, each part in a list of its own, and joins the
 * lists into one table in text order. begin() has to size the lists first, since find() indexes
 * them unchecked. takeInto() follows once the searches are done: it fixes every part's place one
 * after another, and only then copies.
 */
#include "finder/part_starts.h"

#include "finder/bulk_memory.h"

#include <algorithm>
#include <bit>

namespace lintwin {

namespace {

// A part holds about this many lines.
constexpr std::uint64_t kPartLines = std::uint64_t{1} << 16;

}  // namespace

void PartStarts::begin(std::size_t count) {
    m_parts.resize(count);
}

void PartStarts::find(std::size_t part, const char* text, std::uint64_t from, std::uint64_t to) {
    // begin() keeps the lists of an earlier round with their contents, which found() and
    // takeInto() would count again.
    m_parts[part].clear();
    LineSplitter::findPartStarts(text, from, to, m_parts[part]);
}

std::size_t PartStarts::found(std::size_t count) const {
    std::size_t found = 1;
    for (std::size_t part = 0; part < count; ++part) {
        found += m_parts[part].size();
    }
    return found;
}

void PartStarts::takeInto(LineStartTable& starts, LineSplitter& splitter, const char* text,
                          std::uint64_t size, std::uint64_t start, std::uint64_t partBytes,
                          std::size_t count, WorkerPool* pool) const {
    struct PartPlace {
        std::size_t first;  // in the table
        bool startsLine;    // its first byte starts a line its own search did not find
    };
    std::vector<PartPlace> places(count);
    std::size_t end = starts.size();
    // Each place depends on all the counts before it. With 10 entries in the table, 3 starts in
    // part 0 and 4 in a part 1 that also starts a line, the parts go to 10 and 13, and the table
    // ends at 18.
    for (std::size_t part = 0; part < count; ++part) {
        const std::uint64_t partStart = start + part * partBytes;
        places[part] = {end, splitter.partStartsLine(text, partStart, size, part == 0)};
        end += (places[part].startsLine ? 1 : 0) + m_parts[part].size();
    }
    starts.resize(end);
    const auto copyPart = [&](std::size_t part, std::size_t) {
        std::uint64_t* to = starts.data() + places[part].first;
        if (places[part].startsLine) {
            *to++ = start + part * partBytes;
        }
        std::copy(m_parts[part].begin(), m_parts[part].end(), to);
    };
    if (pool != nullptr) {
        pool->run(0, count, copyPart);
    } else {
        for (std::size_t part = 0; part < count; ++part) {
            copyPart(part, 0);
        }
    }
    splitter.tookParts(text, size, starts.back());
}

std::size_t PartStarts::partBytesFor(std::uint64_t lines, std::uint64_t bytes,
                                     std::size_t mostBytes) {
    // 1,000,000 bytes in 50,000 lines give 21 bytes a line, so 1,376,256 a part, rounded down to
    // 1,048,576 if `mostBytes` allows.
    const std::uint64_t bytesPerLine = bytes / std::max<std::uint64_t>(lines, 1) + 1;
    return std::bit_floor(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(bytesPerLine * kPartLines, kLeastPartBytes, mostBytes)));
}

void growLineStartTable(LineStartTable& starts, std::size_t more) {
    if (starts.size() + more <= starts.capacity()) {
        return;
    }
    starts.reserve(std::max(starts.size() + more, 2 * starts.capacity()));
    adviseHugePages(starts.data(), starts.capacity() * sizeof(std::uint64_t));
}

}  // namespace lintwin
