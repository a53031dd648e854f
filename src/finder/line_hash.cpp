#include "line_hash.h"

#include <random>

namespace lintwin {

HashKey HashKey::random() {
    std::random_device device;
    HashKey key;
    for (std::uint64_t& word : key.words) {
        word = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    return key;
}

}  // namespace lintwin
