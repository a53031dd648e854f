#pragma once

#include "commands/all_entries_copy.h"
#include "commands/window_platform.h"
#include "finder/memory_need.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lintwin {

// Save Entries As: the text Copy All Entries would put on the clipboard, made the same way
// and written to a file whole or not at all, a slice at a time. The text is measured, its
// memory checked, made in room of its size and then written out.
class EntriesSaving {
public:
    enum class Step { Going, Done, Failed };

    // As AllEntriesCopy takes them; `path` is where `writing` goes, for the status line.
    EntriesSaving(const LoadedText& text, const ScanResults& results, const CopiedLineText& lines,
                  bool sameLines, std::unique_ptr<WholeFileWriting> writing, std::string path,
                  MemoryProbe memoryAvailable);

    // Goes on until the budget is spent. Dropped before Done, it leaves the file as it was.
    Step step(SliceBudget& budget);

    // Once Failed, the status line's text.
    const std::string& problem() const { return m_problem; }
    std::size_t entryCount() const { return m_copy.entryCount(); }
    const std::string& path() const { return m_path; }

    // For a meter that goes to workTotal().
    std::uint64_t workDone() const;
    std::uint64_t workTotal() const { return 3 * std::uint64_t{m_copy.entryCount()}; }

private:
    Step fail(std::string problem);

    AllEntriesCopy m_copy;
    std::unique_ptr<WholeFileWriting> m_writing;
    std::string m_path;
    MemoryProbe m_memoryAvailable;
    std::unique_ptr<char[]> m_room;
    bool m_measured = false;
    bool m_made = false;
    std::uint64_t m_written = 0;  // bytes of the made text gone to the file
    std::string m_problem;
};

}  // namespace lintwin
