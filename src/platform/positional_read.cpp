/*
 * Reads with pread(), which leaves the descriptor's own file position alone, and reports a failure
 * as text.
 */
#include "platform/positional_read.h"

#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace lintwin {

ReadOutcome readAtOffset(int fd, std::uint64_t offset, std::span<char> buffer) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        // Zero means the end of the file; a short count is passed on, not topped up.
        if (got >= 0) {
            return {static_cast<std::size_t>(got), {}};
        }
        if (errno != EINTR) {
            return {0, std::generic_category().message(errno)};
        }
    }
}

}  // namespace lintwin
