#pragma once

#include "finder/byte_source.h"

#include <cstdint>
#include <span>

namespace lintwin {

// One pread() at `offset`, tried again when a signal cuts it short.
ReadOutcome readAtOffset(int fd, std::uint64_t offset, std::span<char> buffer);

}  // namespace lintwin
