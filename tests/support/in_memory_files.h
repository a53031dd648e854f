#pragma once

#include "byte_source.h"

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
    std::size_t bytesPerRead = 1 << 20;
    std::optional<std::size_t> failAfter;  // bytes delivered before a read fails
    std::optional<std::uint64_t> reportedSize;
    std::string openError;  // set: opening fails with this reason
};

class InMemoryFiles final : public FileAccess {
public:
    InMemoryFile& add(const std::string& path, std::string bytes) {
        InMemoryFile& file = m_files[path];
        file.bytes = std::move(bytes);
        return file;
    }

    bool isOrdinaryFile(const std::string& path) const override { return m_files.contains(path); }

    OpenOutcome open(const std::string& path) const override {
        const auto found = m_files.find(path);
        if (found == m_files.end()) {
            return {nullptr, "No such file or directory"};
        }
        if (!found->second.openError.empty()) {
            return {nullptr, found->second.openError};
        }
        return {std::make_unique<Source>(found->second), {}};
    }

private:
    class Source final : public ByteSource {
    public:
        explicit Source(const InMemoryFile& file) : m_file(file) {}

        ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
            const std::size_t from = std::min<std::size_t>(offset, m_file.bytes.size());
            if (m_file.failAfter && from >= *m_file.failAfter) {
                return {0, "Input/output error"};
            }
            std::size_t count =
                std::min({buffer.size(), m_file.bytesPerRead, m_file.bytes.size() - from});
            if (m_file.failAfter) {
                count = std::min(count, *m_file.failAfter - from);
            }
            std::memcpy(buffer.data(), m_file.bytes.data() + from, count);
            return {count, {}};
        }

        std::uint64_t expectedSize() const override {
            return m_file.reportedSize.value_or(m_file.bytes.size());
        }

    private:
        const InMemoryFile& m_file;
    };

    std::map<std::string, InMemoryFile> m_files;
};

}  // namespace lintwin::testing
