#pragma once

#include "cli/output_stream.h"
#include "finder/joined_source.h"
#include "finder/line_places.h"
#include "finder/loaded_text.h"
#include "finder/scan_results.h"
#include "finder/spill/group_format.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// The files a search read as one text, for each entry to name its own.
struct SearchedFiles {
    const JoinedFiles& joined;
    std::vector<std::string> names;  // as the listing shows them
    std::uint64_t size = 0;          // in all, when each file's is known before it is read
    std::optional<std::size_t> standardInput;  // which of them it is, if any
};

// One entry of several files: the file's name, ':', then the entry as one file prints it,
// numbered in its file. A group's count line names the file of its first line the same way.
void appendFileEntryLine(std::string& out, const SearchedFiles& files, const LinePlaces& places,
                         std::uint64_t line, std::string_view text);
void appendFileGroupCountLine(std::string& out, const SearchedFiles& files,
                              const LinePlaces& places, std::uint64_t size, std::uint64_t firstLine,
                              std::string_view text);

// Writes the entries, or each group's count line, of a text held in memory. The first write
// failure stops the rest; it stays in `out`.
void writeFileEntries(const LoadedText& text, const ScanResults& results,
                      const SearchedFiles& files, bool countGroups, OutputStream& out);

// The same lines for the groups of a spilled scan. Groups are printed once every file is
// read, so the places are taken at the first of them.
class FileEntryFormat final : public GroupFormat {
public:
    explicit FileEntryFormat(const SearchedFiles& files) : m_files(files) {}

    void appendEntry(std::string& out, std::uint64_t line, std::string_view text) const override {
        appendFileEntryLine(out, m_files, places(), line, text);
    }
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override {
        appendFileGroupCountLine(out, m_files, places(), size, firstLine, text);
    }

private:
    const LinePlaces& places() const {
        std::call_once(m_taken, [this] { m_places = m_files.joined.places(); });
        return m_places;
    }

    const SearchedFiles& m_files;
    mutable std::once_flag m_taken;
    mutable LinePlaces m_places;
};

}  // namespace lintwin
