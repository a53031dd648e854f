/*
 * Keeps scratch files as strings in memory and charges their sizes to one shared total. create()
 * hands out files that hold a reference to their MemoryScratch, so it must outlive them. A write
 * charges the bytes by which its file grows and is refused if the total would pass the capacity;
 * destroying a file gives its bytes back. One mutex guards the total across files.
 */
#pragma once

#include "finder/spill/scratch_space.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lintwin::testing {

// Scratch files in memory, with room for `capacity` bytes in all, as a small disk has.
// Counts the files alive, so that a test can see that none is left behind. Files may be
// written and let go from several threads at once.
class MemoryScratch final : public ScratchSpace {
public:
    explicit MemoryScratch(std::uint64_t capacity = UINT64_MAX) : m_capacity(capacity) {}

    std::variant<std::unique_ptr<ScratchFile>, std::string> create() override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_created;
        return std::make_unique<File>(*this);
    }
    std::string where() const override { return "memory"; }

    int alive() const { return m_alive; }
    int created() const { return m_created; }
    std::uint64_t mostUsed() const { return m_mostUsed; }

private:
    class File final : public ScratchFile {
    public:
        // Takes no lock: create() calls this with m_mutex held, and locking it again on the same
        // thread would deadlock.
        explicit File(MemoryScratch& space) : m_space(space) { ++m_space.m_alive; }
        ~File() override {
            const std::lock_guard<std::mutex> lock(m_space.m_mutex);
            --m_space.m_alive;
            m_space.m_used -= m_bytes.size();
        }
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        std::optional<std::string> append(std::string_view bytes) override {
            return overwrite(m_bytes.size(), bytes);
        }
        std::optional<std::string> overwrite(std::uint64_t offset,
                                             std::string_view bytes) override {
            const std::lock_guard<std::mutex> lock(m_space.m_mutex);
            const std::uint64_t end = offset + bytes.size();
            // Only bytes past the present end take room: in a file of 10 bytes, 8 written at
            // offset 6 end at 14 and cost 4, while 4 written at offset 2 cost nothing.
            const std::uint64_t growth = end > m_bytes.size() ? end - m_bytes.size() : 0;
            // Checked before anything changes, so a refused write leaves the file and the totals
            // as they were.
            if (m_space.m_used + growth > m_space.m_capacity) {
                return "No space left on device";
            }
            m_space.m_used += growth;
            m_space.m_mostUsed = std::max(m_space.m_mostUsed, m_space.m_used);
            m_bytes.resize(std::max<std::uint64_t>(m_bytes.size(), end));
            std::memcpy(m_bytes.data() + offset, bytes.data(), bytes.size());
            return std::nullopt;
        }
        ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
            // An offset past the end is cut to the end, so such a read gives a count of 0 and no
            // error; one running over the end is shortened.
            const std::size_t from = std::min<std::size_t>(offset, m_bytes.size());
            const std::size_t count = std::min(buffer.size(), m_bytes.size() - from);
            std::memcpy(buffer.data(), m_bytes.data() + from, count);
            return {count, {}};
        }
        std::uint64_t size() const override { return m_bytes.size(); }

    private:
        MemoryScratch& m_space;
        std::string m_bytes;
    };

    std::mutex m_mutex;
    std::uint64_t m_capacity;
    std::uint64_t m_used = 0;
    std::uint64_t m_mostUsed = 0;
    int m_alive = 0;
    int m_created = 0;
};

}  // namespace lintwin::testing
