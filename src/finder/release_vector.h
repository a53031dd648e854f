#pragma once

#include <vector>

namespace lintwin {

// Gives a vector's memory back, not only its elements: clear() keeps the capacity.
template <typename T, typename Allocator>
void releaseVector(std::vector<T, Allocator>& storage) {
    std::vector<T, Allocator>().swap(storage);
}

}  // namespace lintwin
