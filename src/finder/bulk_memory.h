#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace lintwin {

// Hints that a large block is best backed by huge pages, where the system offers them: it
// spares hundreds of thousands of page faults when a big file's bytes are first touched.
void adviseHugePages(void* data, std::size_t bytes);

struct AlignedBytesDelete {
    std::align_val_t alignment;
    void operator()(char* bytes) const { ::operator delete[](bytes, alignment); }
};
using BulkBytes = std::unique_ptr<char[], AlignedBytesDelete>;

// Uninitialised bytes for a file's text. Large blocks start on a huge page boundary: the
// system copies file data into page-aligned memory several times faster, and all of the
// block can then be backed by huge pages.
BulkBytes allocateBulkBytes(std::size_t bytes);

}  // namespace lintwin
