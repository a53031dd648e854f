#pragma once

#include "support/temporary_folder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace lintwin::testing {

// Files given by their paths below the root, and their contents.
using Files = std::vector<std::pair<std::string, std::string>>;

// A root folder holding only the given files, as a fake /proc and /sys for the memory
// query; removed with the fixture.
class FakeRoot {
public:
    explicit FakeRoot(const Files& files) {
        for (const auto& [path, content] : files) {
            const std::filesystem::path file = m_root.path() / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << content;
        }
    }
    const std::filesystem::path& path() const { return m_root.path(); }

private:
    const TemporaryFolder m_root{"memory-root"};
};

}  // namespace lintwin::testing
