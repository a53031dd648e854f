#pragma once

#include <cstdlib>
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
        std::string pattern = (std::filesystem::temp_directory_path() / "memory-root-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        for (const auto& [path, content] : files) {
            const std::filesystem::path file = m_root / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << content;
        }
    }
    ~FakeRoot() { std::filesystem::remove_all(m_root); }
    const std::filesystem::path& path() const { return m_root; }

private:
    std::filesystem::path m_root;
};

}  // namespace lintwin::testing
