// Writing a block fully through a write call that fails the way real descriptors do.
#include "cli/descriptor_output.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <string>
#include <vector>

namespace lintwin {
namespace {

// What one call of the stand-in write does: take up to `bytes` bytes, or fail with `error`.
struct CallResult {
    std::size_t bytes = 0;
    int error = 0;
};

// A write call that plays a script of results and records what it was given.
class ScriptedWrite {
public:
    explicit ScriptedWrite(std::vector<CallResult> script) : m_script(std::move(script)) {}

    WriteCall call() {
        return [this](int, const void* bytes, std::size_t count) -> ssize_t {
            // Past the script, everything is taken.
            const CallResult next =
                m_calls < m_script.size() ? m_script[m_calls] : CallResult{count};
            ++m_calls;
            if (next.error != 0) {
                errno = next.error;
                return -1;
            }
            const std::size_t taken = std::min(count, next.bytes);
            delivered.append(static_cast<const char*>(bytes), taken);
            return static_cast<ssize_t>(taken);
        };
    }

    std::string delivered;

private:
    std::vector<CallResult> m_script;
    std::size_t m_calls = 0;
};

TEST(WriteFully, DeliversEveryByteOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::vector<CallResult> script;
        std::size_t delivered;  // of the 10 bytes
        std::optional<std::string> reason;
        bool readerGone = false;
    };
    const Case cases[] = {
        {"in one call", {}, 10, std::nullopt},
        {"in short pieces", {{3}, {1}, {4}}, 10, std::nullopt},
        {"interrupted before and between pieces", {{0, EINTR}, {4}, {0, EINTR}}, 10, std::nullopt},
        {"full for a moment", {{2}, {0, EAGAIN}, {0, EAGAIN}, {5}}, 10, std::nullopt},
        {"disk fills part way", {{6}, {0, ENOSPC}}, 6, "No space left on device"},
        {"device full at once", {{0, ENOSPC}}, 0, "No space left on device"},
        {"descriptor closed", {{0, EBADF}}, 0, "Bad file descriptor"},
        {"device error after a retry", {{0, EINTR}, {1}, {0, EIO}}, 1, "Input/output error"},
        {"nothing taken and no reason", {{0}}, 0, "Input/output error"},
        {"reader gone", {{4}, {0, EPIPE}}, 4, "Broken pipe", true},
    };
    // A real descriptor with room, for the wait after EAGAIN.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    for (const Case& c : cases) {
        ScriptedWrite write(c.script);
        const std::optional<WriteFailure> failure = writeFully(ends[1], "0123456789", write.call());
        EXPECT_EQ(write.delivered, std::string("0123456789").substr(0, c.delivered)) << c.name;
        ASSERT_EQ(failure.has_value(), c.reason.has_value()) << c.name;
        if (failure) {
            EXPECT_EQ(failure->reason, *c.reason) << c.name;
            EXPECT_EQ(failure->readerGone, c.readerGone) << c.name;
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(DescriptorOutput, KeepsItsFirstFailureAndDropsLaterWrites) {
    ScriptedWrite write({{3}, {0, ENOSPC}});
    DescriptorOutput out(-1, write.call());
    EXPECT_TRUE(out.write("abc"));
    EXPECT_FALSE(out.write("defg"));
    EXPECT_FALSE(out.write("h"));
    EXPECT_EQ(write.delivered, "abc");
    ASSERT_TRUE(out.failure());
    EXPECT_EQ(out.failure()->reason, "No space left on device");
}

}  // namespace
}  // namespace lintwin
