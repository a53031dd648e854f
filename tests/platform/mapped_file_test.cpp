#include "platform/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace lintwin {
namespace {

// A file in the temporary folder, open for reading and writing, removed at the end.
class ScratchFile {
public:
    explicit ScratchFile(std::string_view bytes) {
        std::string name = ::testing::TempDir() + "mapped-XXXXXX";
        m_fd = ::mkstemp(name.data());
        ::unlink(name.c_str());
        EXPECT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ~ScratchFile() { ::close(m_fd); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

std::string pagesOf(char fill, std::size_t pages) {
    return std::string(pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), fill);
}

TEST(MappedFile, ShowsTheFileFollowedByAZero) {
    // A file ending on a page's end too: the zero after it is a page of its own.
    for (const std::string& bytes : {std::string("a\nb\n"), pagesOf('x', 2)}) {
        const ScratchFile file(bytes);
        const auto mapped = mapOpenFile(file.fd(), 0, bytes.size());
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::string_view(mapped->data(), mapped->size()), bytes);
        EXPECT_EQ(mapped->data()[bytes.size()], '\0');
        EXPECT_FALSE(mapped->changed());
    }
}

TEST(MappedFile, StartsAtAnOffsetWithinAPage) {
    const std::string bytes = pagesOf('p', 1) + "head\ntail\n";
    const ScratchFile file(bytes);
    const auto mapped = mapOpenFile(file.fd(), bytes.size() - 5, 5);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::string_view(mapped->data(), mapped->size()), "tail\n");
}

TEST(MappedFile, IsRefusedWhenTheFileIsNoLongerItsSize) {
    const ScratchFile file("abc\n");
    EXPECT_EQ(mapOpenFile(file.fd(), 0, 3), nullptr);
    EXPECT_EQ(mapOpenFile(file.fd(), 0, 0), nullptr);
}

TEST(MappedFile, AFileCutShortReadsAsZerosPastItsNewEndAndHasChanged) {
    // Reading past the new end would end the program with SIGBUS; here it reads zeros.
    const std::string bytes = pagesOf('a', 3) + pagesOf('b', 3) + "tail";
    const ScratchFile file(bytes);
    const auto mapped = mapOpenFile(file.fd(), 0, bytes.size());
    ASSERT_NE(mapped, nullptr);
    const std::size_t kept = bytes.size() / 2 + 10;
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kept)), 0);
    const volatile char* const data = mapped->data();
    std::size_t zeros = 0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        zeros += data[i] == '\0' ? 1 : 0;
        same += data[i] == bytes[i] ? 1 : 0;
    }
    EXPECT_EQ(same, kept);
    EXPECT_EQ(zeros, bytes.size() - kept);
    EXPECT_TRUE(mapped->changed());
}

TEST(MappedFile, NoticesAFileRewrittenInPlaceOrGrown) {
    const std::string bytes = "one\ntwo\n";
    const ScratchFile inPlace(bytes);
    const auto rewritten = mapOpenFile(inPlace.fd(), 0, bytes.size());
    ASSERT_NE(rewritten, nullptr);
    ASSERT_EQ(::pwrite(inPlace.fd(), "ONE", 3, 0), 3);
    // Rewritten at a later moment than the mapping's: time stamps are coarser than a test.
    const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(::futimens(inPlace.fd(), later), 0);
    EXPECT_TRUE(rewritten->changed());

    const ScratchFile grown(bytes);
    const auto longer = mapOpenFile(grown.fd(), 0, bytes.size());
    ASSERT_NE(longer, nullptr);
    ASSERT_EQ(::pwrite(grown.fd(), "three\n", 6, static_cast<off_t>(bytes.size())), 6);
    EXPECT_TRUE(longer->changed());
}

TEST(MappedFileDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
    const ScratchFile file(pagesOf('m', 2));
    const auto mapped =
        mapOpenFile(file.fd(), 0, 2 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    ASSERT_NE(mapped, nullptr);  // the handler is in place from here on
    EXPECT_DEATH(::raise(SIGBUS), "");
    EXPECT_DEATH(
        {
            // A mapping of the program's own, cut short under it.
            void* const own =
                ::mmap(nullptr, 2 * ::sysconf(_SC_PAGESIZE), PROT_READ, MAP_SHARED, file.fd(), 0);
            ::ftruncate(file.fd(), 0);
            [[maybe_unused]] const volatile char byte = static_cast<const char*>(own)[0];
        },
        "");
}

}  // namespace
}  // namespace lintwin
