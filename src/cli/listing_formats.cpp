/*
 * Turns the name of a listing style into a ListingStyle, and a style into the format object that
 * prints in it. The format takes over the listed files, and only the CSV format is told whether
 * groups are counted.
 */
#include "cli/listing_formats.h"

#include "cli/csv_format.h"
#include "cli/entry_line_format.h"
#include "cli/file_entries.h"
#include "cli/grep_format.h"
#include "cli/json_format.h"

#include <utility>

namespace lintwin {

// An empty path is named like "-", as standard input.
std::string listedName(std::string_view path) {
    return path.empty() || path == "-" ? "(standard input)" : std::string(path);
}

std::optional<ListingStyle> listingStyleNamed(std::string_view name) {
    if (name == "plain") {
        return ListingStyle::Plain;
    }
    if (name == "grep") {
        return ListingStyle::Grep;
    }
    if (name == "json") {
        return ListingStyle::Json;
    }
    if (name == "csv") {
        return ListingStyle::Csv;
    }
    return std::nullopt;
}

std::unique_ptr<ListingFormat> makeListingFormat(ListingStyle style, ListedFiles files,
                                                 char recordEnd, bool countGroups) {
    switch (style) {
        case ListingStyle::Grep:
            return std::make_unique<GrepFormat>(std::move(files), recordEnd);
        case ListingStyle::Json:
            return std::make_unique<JsonFormat>(std::move(files), recordEnd);
        case ListingStyle::Csv:
            return std::make_unique<CsvFormat>(std::move(files), recordEnd, countGroups);
        case ListingStyle::Plain:
            break;
    }
    // Plain output names files only when there are several. With one name or none the files are
    // dropped and the entries are printed without them.
    if (files.names.size() > 1) {
        return std::make_unique<FileEntryLineFormat>(std::move(files), recordEnd);
    }
    return std::make_unique<EntryLineFormat>(recordEnd);
}

}  // namespace lintwin
