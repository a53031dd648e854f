#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lintwin {

// About how many bytes a piece of output holds.
inline constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
// What a piece's buffer takes at first past its piece, whatever it holds.
inline constexpr std::size_t kPieceSlack = 4096;

// The memory the pieces being formatted may hold together. Each buffer's growth is counted
// before it is made; one that would pass `room` throws NotEnoughMemory for writing the
// duplicates, with what the pieces would then hold.
class PieceMemory {
public:
    explicit PieceMemory(std::uint64_t room) : m_room(room) {}

    std::uint64_t room() const { return m_room; }
    void take(std::uint64_t bytes);
    void give(std::uint64_t bytes) { m_held -= bytes; }

    // About how many bytes a piece holds in `memory`: in a small room smaller, so that a
    // buffer and its growth fit in it twice over.
    static std::size_t pieceBytes(const PieceMemory* memory) {
        return memory == nullptr ? kPieceBytes
                                 : static_cast<std::size_t>(std::clamp<std::uint64_t>(
                                       memory->m_room / 4, kPieceSlack, kPieceBytes));
    }

private:
    const std::uint64_t m_room;
    std::atomic<std::uint64_t> m_held = 0;
};

}  // namespace lintwin
