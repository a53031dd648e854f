/*
 * Serves files from a map in memory in place of the disk, so tests of the readers can choose the
 * faults they meet. A test adds a file and adjusts its settings through the reference it gets
 * back; opening the path gives a source that reads from that same entry. The settings thus act on
 * each read, even when they are changed after the opening. Mappings are the exception: they take a
 * copy of the bytes and share only the flag that says the file has changed.
 */
#pragma once

#include "finder/byte_source.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lintwin::testing {

// Files held in memory, with the faults a real disk can show: short reads, a read that
// fails part way, a size that changes after the file was opened.
struct InMemoryFile {
    std::string bytes;
    // The most that one read delivers, 1,048,576 bytes unless set. With 3 here, a read asking for
    // 10 bytes gets 3.
    std::size_t bytesPerRead = 1 << 20;
    std::optional<std::size_t> failAfter;  // bytes delivered before a read fails
    // Takes the place of the true size in expectedSize() alone; reads still go by the bytes that
    // are there.
    std::optional<std::uint64_t> reportedSize;
    std::string openError;  // set: opening fails with this reason
    bool stream = false;    // read once, in order, size unknown, as a pipe is
    bool mappable = false;  // offers its bytes in place
    // What its mappings report; they outlive the file, as a real one's do.
    std::shared_ptr<bool> changed = std::make_shared<bool>(false);
};

class InMemoryFiles final : public FileAccess {
public:
    InMemoryFile& add(const std::string& path, std::string bytes) {
        // A map's entries stay where they are as others are added, so the reference stays good.
        // Adding a path again replaces its bytes and keeps its other settings.
        InMemoryFile& file = m_files[path];
        file.bytes = std::move(bytes);
        return file;
    }

    // What standard input reads.
    InMemoryFile& standardInput(std::string bytes, bool stream = true) {
        InMemoryFile& input = add(kStandardInputPath, std::move(bytes));
        input.stream = stream;
        return input;
    }

    bool isOrdinaryFile(const std::string& path) const override {
        const auto found = m_files.find(path);
        return found != m_files.end() && !found->second.stream;
    }

    OpenOutcome openStream(const std::string& path) const override {
        const auto found = m_files.find(path);
        // A path that is missing or no stream goes the ordinary way, which also supplies the
        // reason when it cannot be opened.
        if (found == m_files.end() || !found->second.stream) {
            return open(path);
        }
        return {std::make_unique<Source>(found->second), {}};
    }

    OpenOutcome openStandardInput() const override {
        // Until a test provides standard input, it behaves like a closed one.
        if (!m_files.contains(kStandardInputPath)) {
            return {nullptr, "Bad file descriptor"};
        }
        return openStream(kStandardInputPath);
    }

    OpenOutcome open(const std::string& path) const override {
        const auto found = m_files.find(path);
        if (found == m_files.end()) {
            return {nullptr, "No such file or directory"};
        }
        if (!found->second.openError.empty()) {
            return {nullptr, found->second.openError};
        }
        // Streams are refused here and have to be opened through openStream.
        if (found->second.stream) {
            return {nullptr, "Not a regular file"};
        }
        return {std::make_unique<Source>(found->second), {}};
    }

private:
    class Source final : public ByteSource {
    public:
        // Keeps a reference, so the collection of files must outlive its sources.
        explicit Source(const InMemoryFile& file) : m_file(file) {}

        ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
            if (m_file.stream) {
                // Each source counts its own position from 0. A failed read delivers 0 bytes and
                // so does not move it.
                if (offset != m_position) {
                    return {0, "A stream can only be read in order"};
                }
                const ReadOutcome outcome = readFrom(offset, buffer);
                m_position += outcome.bytesRead;
                return outcome;
            }
            return readFrom(offset, buffer);
        }

        std::uint64_t expectedSize() const override {
            return m_file.stream ? 0 : m_file.reportedSize.value_or(m_file.bytes.size());
        }
        bool isStream() const override { return m_file.stream; }

        std::unique_ptr<MappedBytes> map() const override {
            return m_file.mappable && !m_file.stream ? std::make_unique<Mapping>(m_file) : nullptr;
        }

    private:
        // The file's bytes as they were, which a string follows with a zero.
        class Mapping final : public MappedBytes {
        public:
            // The flag is shared, not copied: setting it on the file after mapping shows in
            // changed().
            explicit Mapping(const InMemoryFile& file)
                : m_bytes(file.bytes), m_changed(file.changed) {}
            const char* data() const override { return m_bytes.data(); }
            std::uint64_t size() const override { return m_bytes.size(); }
            bool changed() const override { return *m_changed; }

        private:
            std::string m_bytes;
            std::shared_ptr<const bool> m_changed;
        };

        ReadOutcome readFrom(std::uint64_t offset, std::span<char> buffer) const {
            // An offset past the end becomes the end, where a count of 0 with no error means the
            // file is finished.
            const std::size_t from = std::min<std::size_t>(offset, m_file.bytes.size());
            if (m_file.failAfter && from >= *m_file.failAfter) {
                return {0, "Input/output error"};
            }
            std::size_t count =
                std::min({buffer.size(), m_file.bytesPerRead, m_file.bytes.size() - from});
            // Shortens the read that would cross the point of failure. With 10 bytes and
            // `failAfter` 6, a read of 8 from 0 delivers 6, and the next one, at 6, fails.
            if (m_file.failAfter) {
                count = std::min(count, *m_file.failAfter - from);
            }
            std::memcpy(buffer.data(), m_file.bytes.data() + from, count);
            return {count, {}};
        }

        const InMemoryFile& m_file;
        mutable std::uint64_t m_position = 0;
    };

    // Starts with a control character, so it does not clash with a path that a test would use.
    static constexpr const char* kStandardInputPath = "\x01standard input";

    std::map<std::string, InMemoryFile> m_files;
};

}  // namespace lintwin::testing
