#include "cli/run_writer.h"

#include "cli/piece_writer.h"
#include "finder/result_entry.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace lintwin {

namespace {

// With its record end.
constexpr std::size_t kEntryFrame = kResultEntryFrame + 1;
// A run's count beside its first entry.
constexpr std::size_t kGroupFrame = 24;
// Line numbers handed to the format at once, for a run whose lines share their bytes.
constexpr std::size_t kNumbersAtOnce = 64;

// Formats the runs of one range of lines a piece, any piece on any thread.
class RunFormatter final : public PieceSource {
public:
    RunFormatter(const LoadedText& text, const HeldRuns& runs, RunPrinting printing,
                 GroupText groupText, const ListingFormat& entries, const GroupFormat& groups)
        : m_text(text),
          m_runs(runs),
          m_printing(printing),
          m_groupText(groupText),
          m_entries(entries),
          m_groups(groups),
          m_listed(runs.rangeCount(), 0) {
        const std::string_view held = text.bytes(0, text.byteCount());
        m_textEnd = held.data() + held.size();
        m_pieceBytes = runs.linesPerRange() * (meanLineBytes(text) + kEntryFrame);
    }

    std::size_t pieceCount() const override { return m_runs.rangeCount(); }
    std::uint64_t pieceBytes() const override { return m_pieceBytes; }

    void format(std::size_t piece, PieceBuffer& buffer) const override {
        buffer.clear();
        std::uint64_t listed = 0;
        m_runs.forEachStretch(piece, [&](const RunStretch& stretch) {
            const bool starts = stretch.first == stretch.runFirst;
            listed += starts ? stretch.runSize : 0;
            if (m_printing == RunPrinting::EveryLine) {
                putLines(stretch, buffer);
            } else if (starts) {
                const std::string_view text = m_text.line(stretch.runFirst);
                std::string& record = buffer.record(m_entries.room({text,
                                                                    &stretch.runFirst,
                                                                    &stretch.runFirst + 1,
                                                                    {0, stretch.runSize},
                                                                    m_textEnd}) +
                                                    kGroupFrame);
                m_groups.appendGroup(record, stretch.runSize, stretch.runFirst, text);
                buffer.append(record);
            }
        });
        // Set, not added: a piece formatted again after one that did not fit is counted once.
        m_listed[piece] = listed;
    }

    std::uint64_t listed() const {
        return std::accumulate(m_listed.begin(), m_listed.end(), std::uint64_t{0});
    }

private:
    // Where a line stands in its run as the listing read line by line tells it: the size is
    // the run's so far, and the first line is told once the second is found.
    static GroupPosition positionOf(std::uint64_t line, const RunStretch& stretch) {
        const std::uint64_t index = line - stretch.runFirst;
        return {index, index == 0 ? 2 : index + 1};
    }

    void put(const GroupPart& part, PieceBuffer& buffer) const {
        char* const out = buffer.reserve(m_entries.room(part));
        buffer.commit(m_entries.write(out, part));
    }

    void putLines(const RunStretch& stretch, PieceBuffer& buffer) const {
        const std::uint64_t end = stretch.first + stretch.count;
        if (m_groupText == GroupText::PerLine) {
            for (std::uint64_t line = stretch.first; line < end; ++line) {
                put({m_text.line(line), &line, &line + 1, positionOf(line, stretch), m_textEnd},
                    buffer);
            }
            return;
        }
        const std::string_view text = m_text.line(stretch.first);
        std::array<std::uint64_t, kNumbersAtOnce> numbers;
        for (std::uint64_t first = stretch.first; first < end; first += kNumbersAtOnce) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kNumbersAtOnce, end - first));
            for (std::size_t i = 0; i < count; ++i) {
                numbers[i] = first + i;
            }
            put({text, numbers.data(), numbers.data() + count, positionOf(first, stretch),
                 m_textEnd},
                buffer);
        }
    }

    const LoadedText& m_text;
    const HeldRuns& m_runs;
    const RunPrinting m_printing;
    const GroupText m_groupText;
    const ListingFormat& m_entries;
    const GroupFormat& m_groups;
    const char* m_textEnd;
    std::uint64_t m_pieceBytes;
    // The lines in runs of each piece formatted, each written by the one thread formatting it.
    mutable std::vector<std::uint64_t> m_listed;
};

}  // namespace

std::uint64_t writeRuns(const LoadedText& text, const HeldRuns& runs, RunPrinting printing,
                        GroupText groupText, const ListingFormat& entries,
                        const GroupFormat& groups, OutputStream& out, std::size_t workers,
                        PieceMemory* memory) {
    if (!entries.header().empty() && !out.write(entries.header())) {
        return 0;
    }
    const RunFormatter formatter(text, runs, printing, groupText, entries, groups);
    writePieces(formatter, out, workers, memory);
    return formatter.listed();
}

std::size_t runRangeLines(const LoadedText& text) {
    return recordsPerPiece(meanLineBytes(text) + kEntryFrame);
}

}  // namespace lintwin
