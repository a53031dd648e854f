#pragma once

#include "finder/byte_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace lintwin {

// A file that holds part of the work while the text does not fit in memory. It has no name
// anyone can see, so it is gone however the process ends.
class ScratchFile {
public:
    virtual ~ScratchFile() = default;

    // Each gives the reason on failure, such as a full disk.
    virtual std::optional<std::string> append(std::string_view bytes) = 0;
    virtual std::optional<std::string> overwrite(std::uint64_t offset, std::string_view bytes) = 0;
    virtual ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const = 0;
    virtual std::uint64_t size() const = 0;
};

// Where scratch files are made.
class ScratchSpace {
public:
    virtual ~ScratchSpace() = default;

    // A new, empty file, or why none could be made.
    virtual std::variant<std::unique_ptr<ScratchFile>, std::string> create() = 0;
    // The place, as messages name it.
    virtual std::string where() const = 0;
};

}  // namespace lintwin
