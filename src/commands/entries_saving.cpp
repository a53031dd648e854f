/*
 * Makes the text of the entries in memory and writes it to a file, in steps that the caller
 * repeats until Done or Failed. A step picks up where the last one ended: m_measured, m_made and
 * m_written tell how far measuring, making and writing out have come. One budget runs through
 * these stages, so a single step may pass from one to the next. The commit comes last, after all
 * bytes are written, and a failure keeps its text in m_problem and frees the room.
 */
#include "commands/entries_saving.h"

#include "commands/status_texts.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace lintwin {

namespace {

// Bytes a unit of work writes to the file.
constexpr std::uint64_t kWriteUnitBytes = std::uint64_t{1} << 20;

}  // namespace

EntriesSaving::EntriesSaving(const LoadedText& text, const ScanResults& results,
                             const CopiedLineText& lines, bool sameLines,
                             std::unique_ptr<WholeFileWriting> writing, std::string path,
                             MemoryProbe memoryAvailable)
    : m_copy(text, results, lines, sameLines),
      m_writing(std::move(writing)),
      m_path(std::move(path)),
      m_memoryAvailable(std::move(memoryAvailable)) {}

EntriesSaving::Step EntriesSaving::fail(std::string problem) {
    m_problem = std::move(problem);
    m_room.reset();
    return Step::Failed;
}

EntriesSaving::Step EntriesSaving::step(SliceBudget& budget) {
    try {
        if (!m_measured) {
            if (m_copy.measure(budget)) {
                return Step::Going;
            }
            m_measured = true;
            // The size is whole only now that measuring has ended, so the memory is checked and
            // the room taken here, once.
            const std::uint64_t bytes = m_copy.textBytes();
            if (const std::optional<MemoryShortage> shortage =
                    findShortage(MemoryUse::WriteDuplicates, bytes + m_copy.conversionBytes(),
                                 m_memoryAvailable)) {
                return fail(status::notEnoughMemory(*shortage));
            }
            // A failed allocation gives null here instead of an exception, and is told as a
            // shortage without figures. A text of no bytes still gets room for one.
            m_room.reset(new (std::nothrow) char[std::max<std::uint64_t>(bytes, 1)]);
            if (m_room == nullptr) {
                return fail(status::notEnoughMemory(MemoryShortage{MemoryUse::WriteDuplicates}));
            }
            // The room is kept when the step ends here, and m_measured keeps the next step from
            // measuring again.
            if (budget.spend()) {
                return Step::Going;
            }
        }
        if (!m_made) {
            if (m_copy.write(budget, m_room.get())) {
                return Step::Going;
            }
            m_made = true;
        }
    } catch (const std::bad_alloc&) {
        // Converting a line of another encoding found no memory.
        return fail(status::notEnoughMemory(MemoryShortage{MemoryUse::WriteDuplicates}));
    }
    const std::uint64_t bytes = m_copy.textBytes();
    while (m_written < bytes) {
        const std::uint64_t piece = std::min(kWriteUnitBytes, bytes - m_written);
        if (!m_writing->write(std::string_view(m_room.get() + m_written, piece))) {
            return fail(status::cannotSave(m_path, m_writing->error()));
        }
        m_written += piece;
        // After the last piece the step goes on to the commit even with the budget spent. A text
        // of 2.5 MiB goes out as 1, 1 and 0.5 MiB, and the third piece leads straight to it.
        if (budget.spend() && m_written < bytes) {
            return Step::Going;
        }
    }
    m_room.reset();
    if (const std::optional<std::string> failure = m_writing->commit()) {
        return fail(status::cannotSave(m_path, *failure));
    }
    return Step::Done;
}

// The writing is added to the copy's own work as a share of the entries: with 10 entries and half
// of the bytes written it adds 5.
std::uint64_t EntriesSaving::workDone() const {
    const std::uint64_t entries = m_copy.entryCount();
    const std::uint64_t bytes = m_copy.textBytes();
    // As a share, since entries times bytes may pass what 64 bits hold.
    const auto writing = bytes == 0 ? 0
                                    : static_cast<std::uint64_t>(static_cast<double>(m_written) /
                                                                 static_cast<double>(bytes) *
                                                                 static_cast<double>(entries));
    return m_copy.workDone() + writing;
}

}  // namespace lintwin
