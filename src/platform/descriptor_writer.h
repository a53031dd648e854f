#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// Why output could not be written.
struct WriteFailure {
    // The reader went away (a closed pipe): an ending to keep quiet about.
    bool readerGone = false;
    std::string reason;
};

// The system's write(2), or a stand-in that injects its failures.
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

// Writes all of `bytes` to `fd`: short writes are continued, interrupted ones retried, and a
// descriptor in non-blocking mode is waited on until it takes more.
std::optional<WriteFailure> writeFully(int fd, std::string_view bytes, const WriteCall& call);

// The same through the system's own write call.
std::optional<WriteFailure> writeFully(int fd, std::string_view bytes);

}  // namespace lintwin
