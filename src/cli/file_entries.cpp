#include "cli/file_entries.h"

#include "cli/entry_lines.h"

#include <cstddef>

namespace lintwin {

namespace {

constexpr std::size_t kPieceBytes = 1 << 20;
// Lines looked up this many entries before they are printed, so that their cache misses
// overlap: entries stand in group order, their lines all over the text.
constexpr std::size_t kStartsAhead = 16;
constexpr std::size_t kBytesAhead = 8;

}  // namespace

void appendFileEntryLine(std::string& out, const SearchedFiles& files, const LinePlaces& places,
                         std::uint64_t line, std::string_view text) {
    const LinePlace place = places.place(line);
    out += files.names[place.file];
    out += ':';
    appendEntryLine(out, place.line, text);
}

void appendFileGroupCountLine(std::string& out, const SearchedFiles& files,
                              const LinePlaces& places, std::uint64_t size, std::uint64_t firstLine,
                              std::string_view text) {
    const LinePlace place = places.place(firstLine);
    out += std::to_string(size);
    out += '\t';
    out += files.names[place.file];
    out += ':';
    out += std::to_string(place.line + 1);
    out += '\t';
    out += text;
    out += '\n';
}

void writeFileEntries(const LoadedText& text, const ScanResults& results,
                      const SearchedFiles& files, bool countGroups, OutputStream& out) {
    const LinePlaces places = files.joined.places();
    std::string piece;
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t begin = results.groupStarts[group];
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        if (countGroups) {
            const std::uint64_t firstLine = results.entryLines[begin];
            appendFileGroupCountLine(piece, files, places, end - begin, firstLine,
                                     text.line(firstLine));
        } else {
            for (std::size_t entry = begin; entry < end; ++entry) {
                if (entry + kStartsAhead < results.entryCount()) {
                    text.prefetchLineStart(results.entryLines[entry + kStartsAhead]);
                }
                if (entry + kBytesAhead < results.entryCount()) {
                    text.prefetchLineBytes(results.entryLines[entry + kBytesAhead]);
                }
                const std::uint64_t line = results.entryLines[entry];
                appendFileEntryLine(piece, files, places, line, text.line(line));
            }
        }
        if (piece.size() >= kPieceBytes) {
            if (!out.write(piece)) {
                return;
            }
            piece.clear();
        }
    }
    out.write(piece);
}

}  // namespace lintwin
