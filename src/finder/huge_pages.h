#pragma once

#include <cstddef>

namespace lintwin {

// Hints that a large block is best backed by huge pages, where the system offers them: it
// spares hundreds of thousands of page faults when a big file's bytes are first touched.
void adviseHugePages(void* data, std::size_t bytes);

}  // namespace lintwin
