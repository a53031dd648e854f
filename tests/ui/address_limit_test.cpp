// The window under a limit on its address space, as `ulimit -v` sets one: a file that does
// not fit ends in a message in the status line, never in a crash, and the window goes on.
#include "window_fixture.h"

#include <QTest>

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace lintwin::testing {
namespace {

// The address space this process has taken so far, in bytes.
std::uint64_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmSize:") {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// Lets the process take `room` bytes more address space than it holds now, until destroyed.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        getrlimit(RLIMIT_AS, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = addressSpaceInUse() + room;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

TEST_F(WindowTest, AFileTooLargeForTheAddressSpaceEndsInAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves address space of its own";
#endif
    // Ten million identical two-byte lines: a small file, with large tables to scan it.
    constexpr std::size_t kLines = 10'000'000;
    std::string bytes;
    bytes.reserve(kLines * 2);
    for (std::size_t i = 0; i < kLines; ++i) {
        bytes += "x\n";
    }
    const std::string path = writeFile("identical.txt", bytes);
    bytes = std::string();
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // Room for small allocations, while the scan's tables take hundreds of megabytes.
    constexpr std::uint64_t kScanRoom = 32 * kMegabyte;
    const struct {
        const char* name;
        std::uint64_t loadRoom;
        bool loads;
    } cases[] = {
        {"room for neither the text nor the scan", 40 * kMegabyte, false},
        {"room for the text, not for the scan", 2048 * kMegabyte, true},
    };
    for (const auto& limit : cases) {
        SCOPED_TRACE(limit.name);
        {
            const AddressSpaceLimit forTheLoad(limit.loadRoom);
            ASSERT_TRUE(forTheLoad.isSet());
            openThroughDialog(path);
            if (limit.loads) {
                ASSERT_EQ(statusText(), QLatin1String("File Loaded"));
                QListView* source = list(object_name::kSourceList);
                ASSERT_EQ(source->model()->rowCount(), static_cast<int>(kLines));
                // The list shows the text without memory of its own, to its last line.
                const AddressSpaceLimit forTheScan(kScanRoom);
                ASSERT_TRUE(forTheScan.isSet());
                source->setFocus();
                QTest::keyClick(source, Qt::Key_End);
                const QModelIndex last = source->model()->index(kLines - 1, 0);
                EXPECT_EQ(source->currentIndex(), last);
                EXPECT_TRUE(source->viewport()->rect().contains(source->visualRect(last)));
                click(object_name::kScanButton);
                ASSERT_TRUE(waitUntilIdle());
                EXPECT_EQ(list(object_name::kResultsList)->model()->rowCount(), 0);
                EXPECT_TRUE(button(object_name::kScanButton)->isEnabled())
                    << "the scan can be tried again";
            } else {
                EXPECT_EQ(list(object_name::kSourceList)->model()->rowCount(), 0);
            }
            EXPECT_TRUE(statusText().contains(QLatin1String("memory")))
                << statusText().toStdString();
            EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Quit"));
        }
        // With the limit gone, the same window takes the same file in.
        openAndScan(path);
        EXPECT_EQ(statusText(), QString::number(kLines) + QLatin1String(" Duplicates Found"));
    }
}

}  // namespace
}  // namespace lintwin::testing
