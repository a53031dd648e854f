/*
 * Adds the bytes to a shared atomic count first and takes them back before throwing, so a refused
 * request leaves nothing to give back.
 */
#include "cli/piece_memory.h"

#include "finder/memory_need.h"

namespace lintwin {

void PieceMemory::take(std::uint64_t bytes) {
    const std::uint64_t held = m_held.fetch_add(bytes) + bytes;
    if (held > m_room) {
        m_held -= bytes;
        throw NotEnoughMemory(MemoryShortage{MemoryUse::WriteDuplicates, held, m_room});
    }
}

}  // namespace lintwin
