#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace lintwin {

// What one read of a file gave: some bytes, the end (zero bytes), or a failure with its reason.
struct ReadOutcome {
    std::size_t bytesRead = 0;
    std::string error;  // a reason a person understands, e.g. "Permission denied"

    bool failed() const { return !error.empty(); }
};

// A file's bytes seen in place, read only: no copy of them is made. Another program that
// writes to the file changes them, and one that cuts it short leaves zeros past its new end.
class MappedBytes {
public:
    virtual ~MappedBytes() = default;

    // The bytes the file had when mapped, followed by at least one zero byte.
    virtual const char* data() const = 0;
    virtual std::uint64_t size() const = 0;

    // True once the file is known to differ from what was mapped: it was cut short under
    // the mapping, or its size or time of change is no longer what it was.
    virtual bool changed() const = 0;
};

// An open file. Reads name their offset, so that parts of a large file can be read at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to buffer.size() bytes from `offset`; fewer only at the end of the file or when
    // the system delivers less. Safe to call from several threads at once.
    virtual ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const = 0;

    // The size the file had when it was opened; it may still grow or shrink while it is read.
    virtual std::uint64_t expectedSize() const = 0;

    // True for a pipe and the like (a device, or a file the kernel makes as it is read): read
    // once, in order from offset 0, by one thread at a time, and its size is not known before
    // its end (expectedSize() is 0).
    virtual bool isStream() const { return false; }

    // The file's bytes in place, where the system can show them so; null otherwise, and
    // the file is then read as before.
    virtual std::unique_ptr<MappedBytes> map() const { return nullptr; }

    // True once the file is known to differ from what it was when opened: its size or its
    // time of change is no longer what it was. False where that cannot be told.
    virtual bool changedSinceOpened() const { return false; }
};

struct OpenOutcome {
    std::unique_ptr<ByteSource> source;
    std::string error;  // set when source is null

    bool failed() const { return source == nullptr; }
};

// The file system as the Open command sees it.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    // True for an existing regular file (after following links); false for anything else,
    // so that directories, pipes and devices are treated like missing files.
    virtual bool isOrdinaryFile(const std::string& path) const = 0;

    virtual OpenOutcome open(const std::string& path) const = 0;

    // Like open(), but a pipe, FIFO or character device is opened too, as a stream to be read
    // to its end, and a stream may keep its reader waiting.
    virtual OpenOutcome openStream(const std::string& path) const { return open(path); }

    // What the process was given to read: a regular file as open() gives it, or a stream.
    virtual OpenOutcome openStandardInput() const { return {nullptr, "Standard input is closed"}; }
};

}  // namespace lintwin
