#pragma once

#include <cstdint>
#include <string_view>

namespace lintwin {

// Where printed groups go, group after group, in the order of their first lines: to a
// scratch file of blocks to be merged with others later, or to the caller's listing. Each
// returns false once writing has failed.
class GroupSink {
public:
    virtual ~GroupSink() = default;
    virtual bool begin(std::uint64_t firstLine) = 0;
    virtual bool add(std::string_view printed) = 0;
    virtual bool end(std::uint64_t entries) = 0;
};

}  // namespace lintwin
