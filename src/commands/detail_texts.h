#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts that tell about the text shown and its groups, beside the status line's own: the
// status bar's file details, the group sizes of the results list and its order.
namespace lintwin::detail_text {

// What the file details field says; the field's accessible description.
inline constexpr std::string_view kFileDetails = "File details";
// The results popup's choice of order.
inline constexpr std::string_view kLargestGroupsFirst = "Largest Groups First";

struct FileFacts {
    std::string_view path;
    std::uint64_t lineCount = 0;
    std::optional<std::uint64_t> groupCount;  // once a scan has ended
    std::string_view encoding;                // empty when not known
};

// "notes.txt · 20,000 lines · 57 groups · UTF-8": the file's name without its folder,
// which is fileName(facts.path).
std::string fileDetails(const FileFacts& facts);
std::string_view fileName(std::string_view path);

// "3 occurrences, group 2 of 57", with the group's place in the order the list shows.
std::string groupPlace(std::uint64_t size, std::uint64_t place, std::uint64_t groupCount);

// "×3", painted beside a group's first entry.
std::string groupSizeMark(std::uint64_t size);

// Why the groups stay in the order of their first lines.
inline constexpr std::string_view kTooManyToOrder = "Too many entries to order the groups";
std::string noMemoryToOrder(std::uint64_t needed, std::optional<std::uint64_t> available);

// 20000 as "20,000".
std::string groupedNumber(std::uint64_t number);

}  // namespace lintwin::detail_text
