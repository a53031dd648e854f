// The window's save of a copy without repeats through the real writer onto real files: what
// it may replace, what the replaced file keeps, and what a person reads when the disk says no.
#include "platform/whole_file_writer.h"
#include "commands/main_window_state.h"
#include "platform/posix_file_access.h"

#include "support/fake_window.h"
#include "support/temporary_folder.h"
#include "support/without_capability.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace lintwin {
namespace {

// What is at a path, as far as a save could change it; never opened unless a regular file.
struct PathState {
    // When nothing is at the path, all the members keep these defaults, so two absent states
    // compare equal.
    bool exists = false;
    mode_t mode = 0;  // the kind and the permission bits
    // Tells a file left alone from one replaced by another with the same bytes, since a file put
    // in its place has an inode of its own.
    ino_t inode = 0;
    dev_t device = 0;  // which device, for a device node
    uid_t owner = 0;
    gid_t group = 0;
    std::string linksTo;
    std::string bytes;

    bool operator==(const PathState&) const = default;
};

PathState stateOf(const std::string& path) {
    struct stat info {};
    // With lstat a link is described as itself, so links that dangle or loop have a state too;
    // stat would follow them and fail.
    if (::lstat(path.c_str(), &info) != 0) {
        return {};
    }
    PathState state;
    state.exists = true;
    state.mode = info.st_mode;
    state.inode = info.st_ino;
    state.device = info.st_rdev;
    state.owner = info.st_uid;
    state.group = info.st_gid;
    if (S_ISLNK(info.st_mode)) {
        // readlink adds no terminating zero and returns the length, so the string is cut to that;
        // a failure, -1, becomes 0 and leaves the target empty.
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        state.linksTo = target;
    } else if (S_ISREG(info.st_mode)) {
        // Opening a FIFO to read would wait for a writer, so only this branch opens anything.
        std::ostringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        state.bytes = bytes.str();
    }
    return state;
}

// Lists the folder itself, not what its subfolders hold. Compared before and after a save, the set
// shows a temporary file left beside the target.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address holds the path in a small fixed array. The strict comparison keeps room for the
    // terminating zero, which the copy below takes along with its size() + 1 bytes.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what makes the name in the folder; it stays there after the descriptor is closed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A node for the null device in `dir`, where the power to make one lets a broken save replace
// the system's own; else the system's, which a save without that power cannot replace either.
std::string makeNullDevice(const std::string& dir) {
    const std::string path = dir + "/null";
    // When no node can be made, `dir` stays empty, so the caller's check of the names in the
    // folder holds either way.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : "/dev/null";
}

// A write call with room for `room` bytes in all; past that it fails with `error`, or takes
// nothing and gives no reason when `error` is 0.
WriteCall writeWithRoom(std::size_t room, int error) {
    // The room left is kept inside the callable, hence `mutable`: it runs down from one call to
    // the next. With room 2 and ENOSPC, a write of the 4 bytes "a\nb\n" takes 2, and the next call
    // returns -1 with errno set.
    return [room, error](int fd, const void* bytes, std::size_t count) mutable -> ssize_t {
        if (room == 0) {
            errno = error;
            return error == 0 ? 0 : -1;
        }
        // A short count is a legal result of write, so the writer has to come back with the rest,
        // and that is when it meets the failure.
        const std::size_t taken = std::min(room, count);
        room -= taken;
        return ::write(fd, bytes, taken);
    };
}

// Fails at the first call, after the writes themselves have gone well, as a disk does that reports
// its trouble only on syncing.
std::function<int(int)> syncFailing(int error) {
    return [error](int) {
        errno = error;
        return -1;
    };
}

class SaveTest : public ::testing::Test {
protected:
    // What is left of the "a\nb\na\n" that SetUp opens: the third line repeats the first, so one
    // line goes.
    static constexpr const char* kCopy = "a\nb\n";
    const testing::TemporaryFolder folder{"lintwin-save"};
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    const PosixFileAccess files;
    // Holds on to the three members above, so they must be declared before it: members are built
    // in this order and destroyed in reverse. One unit per slice makes the work stop as often as
    // it can, which lets a test step in between slices.
    MainWindowState state{display, platform, files, WorkPacing{.unitsPerSlice = 1}};
    SaveCalls calls;
    // Neither this nor the platform's count is ever reset; their difference is the number of
    // slices still owed.
    int slicesRun = 0;

    void SetUp() override {
        platform.beginWriting = [this](const std::string& path) {
            // Reads `calls` anew for each save, so a test can change it between saves without
            // setting this up again.
            return beginWholeFileWriting(path, calls);
        };
        // The fake says no unless told otherwise, and some targets here already exist.
        platform.replaceAnswer = true;
        openAndScan(folder.write("notes.txt", "a\nb\na\n"));
    }

    void runSlices() {
        // A slice may ask for another, so the count asked for is read again on each round and the
        // loop ends only when the work has stopped asking.
        while (slicesRun < platform.slicesRequested) {
            ++slicesRun;
            state.runSlice();
        }
    }
    void openAndScan(const std::string& path) {
        state.openPath(path);
        // The file must be read to its end before the scan starts, hence a drain after each step.
        runSlices();
        state.scan();
        runSlices();
        ASSERT_TRUE(state.copyWithoutRepeatsAvailable());
    }
    // Saves the copy at `target`, as the dialog would answer, and returns the status line.
    std::string saveAs(const std::string& target) {
        platform.saveAnswer = target;
        state.saveCopyWithoutRepeats();
        // Without this the status would still be the one shown while the save is under way.
        runSlices();
        return display.status;
    }
    // A folder of the case's own.
    std::string caseFolder(const std::string& name) const {
        const std::string path = folder / name;
        std::filesystem::create_directory(path);
        return path;
    }
};

TEST_F(SaveTest, OnlyARegularFileIsReplacedAndALinkStaysALink) {
    // Exactly one of `refusal` and `savedAs` is set in each case: the loop branches on the first
    // and then uses the second unchecked.
    struct Case {
        const char* name;
        // Makes what is at the target in `dir`; returns the path chosen in the dialog.
        std::function<std::string(const std::string& dir)> make;
        const char* refusal;  // why the save is refused; nothing when it saves
        const char* savedAs;  // the name in `dir` the copy lands as, when it saves
    };
    const Case cases[] = {
        {"a new name", [](const std::string& dir) { return dir + "/new.txt"; }, nullptr, "new.txt"},
        {"a regular file",
         [](const std::string& dir) {
             const std::string path = dir + "/old.txt";
             // The mode 0604 given next is unlike the one a new file gets under a usual umask
             // (0644 under 022), so finding it on the copy shows that it was carried over.
             std::ofstream(path) << "old";
             ::chmod(path.c_str(), 0604);
             return path;
         },
         nullptr, "old.txt"},
        {"a FIFO",
         [](const std::string& dir) {
             ::mkfifo((dir + "/fifo").c_str(), 0644);
             // Nobody reads from this FIFO, so a save that simply opened it for writing would hang
             // instead of being refused.
             return dir + "/fifo";
         },
         "Not a regular file", nullptr},
        {"a folder",
         [](const std::string& dir) {
             std::filesystem::create_directory(dir + "/inner");
             return dir + "/inner";
         },
         "Not a regular file", nullptr},
        {"a socket",
         [](const std::string& dir) {
             makeSocket(dir + "/socket");
             return dir + "/socket";
         },
         "Not a regular file", nullptr},
        {"a device", makeNullDevice, "Not a regular file", nullptr},
        {"a link to a file",
         [](const std::string& dir) {
             // The mode to keep is that of this file at the end of the link, not the link's own.
             std::ofstream(dir + "/real.txt") << "old";
             ::chmod((dir + "/real.txt").c_str(), 0640);
             ::symlink("real.txt", (dir + "/link").c_str());
             return dir + "/link";
         },
         nullptr, "real.txt"},
        {"links through another folder, relative to each link",
         [](const std::string& dir) {
             // The chain runs from first, by an absolute path, to sub/second, and from there by
             // "../real.txt" to real.txt in `dir`. Taken relative to `dir` instead of sub, that
             // last step would leave the case's folder.
             std::filesystem::create_directory(dir + "/sub");
             std::ofstream(dir + "/real.txt") << "old";
             ::symlink("../real.txt", (dir + "/sub/second").c_str());
             ::symlink((dir + "/sub/second").c_str(), (dir + "/first").c_str());
             return dir + "/first";
         },
         nullptr, "real.txt"},
        {"a link that leads nowhere yet",
         [](const std::string& dir) {
             ::symlink("made.txt", (dir + "/link").c_str());
             // The copy is made under the name the link gives, and the link then leads to it.
             return dir + "/link";
         },
         nullptr, "made.txt"},
        {"a link to a FIFO",
         [](const std::string& dir) {
             ::mkfifo((dir + "/fifo").c_str(), 0644);
             ::symlink("fifo", (dir + "/link").c_str());
             return dir + "/link";
         },
         "Not a regular file", nullptr},
        {"links in a loop",
         [](const std::string& dir) {
             ::symlink("two", (dir + "/one").c_str());
             ::symlink("one", (dir + "/two").c_str());
             return dir + "/one";
         },
         "Too many levels of symbolic links", nullptr},
        {"a folder that is not there",
         [](const std::string& dir) { return dir + "/missing/new.txt"; },
         "No such file or directory", nullptr},
    };
    for (const Case& c : cases) {
        const std::string dir = caseFolder(c.name);
        const std::string target = c.make(dir);
        // A file made here as any new one is: the mode a new copy must have.
        ::close(::open((dir + "/made by the system").c_str(), O_WRONLY | O_CREAT, 0666));
        // Taken after the reference file is made, so that file counts as being there before the
        // save.
        const std::set<std::string> namesBefore = namesIn(dir);
        // For a link this is the state of the link, while the next line looks at the file the copy
        // should land in.
        const PathState targetBefore = stateOf(target);
        const PathState landingBefore = c.savedAs ? stateOf(dir + "/" + c.savedAs) : PathState{};

        const std::string status = saveAs(target);

        std::set<std::string> namesAfter = namesBefore;
        if (c.refusal) {
            // The message names the path chosen in the dialog, even where the trouble lies at the
            // far end of a link.
            EXPECT_EQ(status, "Cannot save " + target + ": " + c.refusal) << c.name;
            EXPECT_EQ(stateOf(target), targetBefore) << c.name;
        } else {
            EXPECT_EQ(status, "1 Repeated Line Removed, Copy Saved as " + target) << c.name;
            const PathState landed = stateOf(dir + "/" + c.savedAs);
            EXPECT_EQ(landed.bytes, kCopy) << c.name;
            // A replaced file passes on its mode; a new one gets 0666 less the umask, which the
            // reference file shows without the test having to know the umask.
            const PathState modeFrom =
                landingBefore.exists ? landingBefore : stateOf(dir + "/made by the system");
            EXPECT_EQ(landed.mode, modeFrom.mode) << c.name;
            if (targetBefore.linksTo != "") {
                EXPECT_EQ(stateOf(target), targetBefore) << c.name << ": the link stays";
            }
            // Changes nothing when the name was there already, as old.txt is; adds new.txt or
            // made.txt when the save created it.
            namesAfter.insert(c.savedAs);
        }
        EXPECT_EQ(namesIn(dir), namesAfter) << c.name << ": nothing else made or left";
    }
}

TEST_F(SaveTest, TheReplacedFileKeepsItsOwnerGroupAndModeAsFarAsTheSystemAllows) {
    constexpr uid_t kOwner = 4242;
    constexpr gid_t kGroup = 4343;
    struct Case {
        const char* name;
        std::optional<int> without;  // a power the save is made without
        uid_t owner;
        gid_t group;
        // The mode expected afterwards. 06751 is set-user-ID 04000 and set-group-ID 02000 on top
        // of 0751, so losing both leaves 0751.
        mode_t mode;
    };
    const Case cases[] = {
        {"with the power to give files away", std::nullopt, kOwner, kGroup, 06751},
        // The set-id bits would otherwise lend the saver's rights to whoever runs the file.
        {"as any other user: the saver's file, without set-id bits", CAP_CHOWN, ::geteuid(),
         ::getegid(), 0751},
    };
    for (const Case& c : cases) {
        const std::string target = folder.write(c.name, "old");
        // Given away first: a change of owner clears the set-id bits.
        if (::chown(target.c_str(), kOwner, kGroup) != 0) {
            // Giving a file to another user takes a privilege that an ordinary test run lacks; the
            // skip ends the whole test, not just this case.
            GTEST_SKIP() << "cannot give a file away here: " << std::strerror(errno);
        }
        ASSERT_EQ(::chmod(target.c_str(), 06751), 0);
        {
            // Lives for the save alone: the inner scope ends it before the result is examined. The
            // optional lets one scope serve the case that drops nothing.
            std::optional<testing::WithoutCapability> dropped;
            if (c.without) {
                dropped.emplace(*c.without);
            }
            EXPECT_EQ(saveAs(target), "1 Repeated Line Removed, Copy Saved as " + target) << c.name;
        }
        const PathState saved = stateOf(target);
        EXPECT_EQ(saved.bytes, kCopy) << c.name;
        EXPECT_EQ(saved.owner, c.owner) << c.name;
        EXPECT_EQ(saved.group, c.group) << c.name;
        // The mask leaves out the file kind but keeps the set-id bits along with the permissions.
        EXPECT_EQ(saved.mode & 07777, c.mode) << c.name;
    }
}

TEST_F(SaveTest, AFailingDiskIsNamedAndLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        SaveCalls calls;
        const char* reason;
    };
    // A pair with the first member filled fails while bytes are written, one with the second
    // filled fails at the sync. The copy is 4 bytes long, so room for 2 or for 1 breaks off inside
    // it.
    const Case cases[] = {
        {"the disk fills part way", {writeWithRoom(2, ENOSPC), {}}, "No space left on device"},
        {"the file grows past the size limit", {writeWithRoom(0, EFBIG), {}}, "File too large"},
        {"a write takes nothing and gives no reason",
         {writeWithRoom(1, 0), {}},
         "Input/output error"},
        {"the quota is found full as the bytes reach the disk",
         {{}, syncFailing(EDQUOT)},
         "Disk quota exceeded"},
        {"the disk fails as the bytes reach it", {{}, syncFailing(EIO)}, "Input/output error"},
    };
    for (const Case& c : cases) {
        const std::string dir = caseFolder(c.name);
        const std::string target = dir + "/old.txt";
        std::ofstream(target) << "old";
        ::chmod(target.c_str(), 0640);
        // Taken after the mode is set. As it includes the inode, the comparison below also catches
        // a target swapped for an equal file.
        const PathState before = stateOf(target);
        // Copies the case's callables, each with its full room, into the member that the next save
        // reads.
        calls = c.calls;
        EXPECT_EQ(saveAs(target), "Cannot save " + target + ": " + c.reason) << c.name;
        EXPECT_EQ(stateOf(target), before) << c.name;
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"old.txt"}) << c.name << ": no leftovers";
    }
}

TEST_F(SaveTest, ASaveStoppedPartWayLeavesTheTargetAsItWas) {
    std::string text;
    for (std::size_t line = 0; line < CopyWithoutRepeats::kLinesPerPart + 10; ++line) {
        text += line % 2 == 0 ? "same\n" : "line " + std::to_string(line) + "\n";
    }
    openAndScan(folder.write("long.txt", text));
    const std::string dir = caseFolder("stopped");
    const std::string target = dir + "/old.txt";
    std::ofstream(target) << "old";
    const PathState before = stateOf(target);
    platform.saveAnswer = target;
    // Not through saveAs, which would run the save to its end.
    state.saveCopyWithoutRepeats();
    // A slice run by hand is counted too, or runSlices would later run one more than was asked
    // for.
    ++slicesRun;
    state.runSlice();
    ASSERT_EQ(display.status, "Saving...") << "the copy takes more than one slice";
    state.stop();
    // Runs whatever slice is still owed after the stop, so a save that carried on regardless would
    // show in the checks below.
    runSlices();
    EXPECT_EQ(display.status, "Copy Not Saved (Stopped)");
    EXPECT_EQ(stateOf(target), before);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"old.txt"}) << "no leftovers";
}

}  // namespace
}  // namespace lintwin
