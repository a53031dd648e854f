#include "finder/line_hash.h"

#include <chrono>
#include <exception>
#include <random>

namespace lintwin {

HashKey HashKey::random() {
    HashKey key;
    try {
        std::random_device device;
        for (std::uint64_t& word : key.words) {
            word = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        }
    } catch (const std::exception&) {
        // No source of randomness: a clock and an address are still hard to foresee, and a
        // scan with a weaker key beats no scan.
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto place = reinterpret_cast<std::uintptr_t>(&key);
        std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32),
                           static_cast<std::uint32_t>(place),
                           static_cast<std::uint32_t>(std::uint64_t{place} >> 32)};
        std::mt19937_64 fallback(seed);
        for (std::uint64_t& word : key.words) {
            word = fallback();
        }
    }
    return key;
}

}  // namespace lintwin
