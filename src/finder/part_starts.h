#pragma once

#include "finder/line_splitter.h"
#include "finder/loaded_text.h"
#include "finder/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

// The line starts of parts of a text found side by side, a worker a part, then put into the
// text's table in order, with the lines that start at the parts' edges.
class PartStarts {
public:
    // Makes room for `count` parts, whose starts find() then finds.
    void begin(std::size_t count);
    // Finds the starts of part `part` in text[from, to). Safe on several threads at once,
    // each with a part of its own.
    void find(std::size_t part, const char* text, std::uint64_t from, std::uint64_t to);
    // How many starts the first `count` parts found, and one for a line cut at an edge.
    std::size_t found(std::size_t count) const;
    // Appends the starts of the first `count` parts, each `partBytes` long from `start`, to
    // `starts`, the table of text[0, size) that `splitter` has split up to `start`. Copied by
    // `pool`'s workers where there is one: a table of millions of lines copied and faulted in
    // by one thread would hold up the whole load.
    void takeInto(LineStartTable& starts, LineSplitter& splitter, const char* text,
                  std::uint64_t size, std::uint64_t start, std::uint64_t partBytes,
                  std::size_t count, WorkerPool* pool) const;

    // The bytes of each part: splitting takes time by the line more than by the byte, so
    // parts of short lines are smaller, and a read of several parts still ends within a slice.
    static std::size_t partBytesFor(std::uint64_t lines, std::uint64_t bytes,
                                    std::size_t mostBytes);
    static constexpr std::size_t kLeastPartBytes = std::size_t{64} << 10;

private:
    std::vector<LineStartTable> m_parts;
};

// Makes room in `starts` for `more` entries: doubled, and on huge pages before the lines are
// written there, since a table grown in small pages faults in every 4 KiB of it as it fills.
void growLineStartTable(LineStartTable& starts, std::size_t more);

}  // namespace lintwin
