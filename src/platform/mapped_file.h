#pragma once

#include "finder/byte_source.h"

#include <cstdint>
#include <memory>

namespace lintwin {

// The `size` bytes of the open regular file `fd` from `offset`, mapped read only and
// followed by a page of zeros; null where the system will not map them, for a file the
// kernel makes as it is read, or when the file no longer ends at offset + size. The mapping
// keeps a descriptor of its own, to tell later whether the file changed. A file cut short
// under the mapping never ends the program: the bytes past its new end read as zeros from
// then on, and the mapping reports the change.
std::unique_ptr<MappedBytes> mapOpenFile(int fd, std::uint64_t offset, std::uint64_t size);

}  // namespace lintwin
