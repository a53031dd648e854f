// The installed program with a standard output that fails the ways real ones do: the exit
// status and standard error must tell the truth.
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Starts the built programs as child processes, with a standard output that works, fails or has
// lost its reader, and checks how they end. One helper makes the pipes, forks, sets descriptors,
// signals and limits in the child, and gathers signal, status, both outputs and peak memory; every
// test goes through it. The tests cover write errors, limits on file size and address space, and
// the memory held while long lines are listed. Where output can be complete it is compared with a
// text built by the test or with a run without limits.
enum class Stdout {
    Pipe,
    // The device /dev/full takes no byte: a write to it fails with ENOSPC.
    DevFull,
    // Descriptor 1 is closed before the program starts, so writing to it fails with EBADF.
    Closed,
    // The read end of the pipe is closed before the fork, so the very first write raises SIGPIPE,
    // which kills by default.
    ReaderGone,
    // As above but with SIGPIPE ignored, a setting that survives exec, so the write returns EPIPE
    // and the program has to deal with it.
    ReaderGoneSignalIgnored,
    // The write end is non-blocking and the reader pauses, so a full pipe answers EAGAIN instead
    // of making the writer wait.
    NonBlockingSlowReader,
    // A file, because the size limit applies to regular files and not to pipes. What is written
    // there is not read back, so the output of the ending stays empty.
    RegularFile
};

// What the program meets besides its standard output.
struct Surroundings {
    // As on a machine with no window system, where starting one aborts.
    bool withoutDisplay = false;
    // No file it writes may grow past this many bytes, as under `ulimit -f`.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // The most address space it may take, as under `ulimit -v`.
    rlim_t addressSpaceLimit = RLIM_INFINITY;
};

// A status of -1 means that the program did not exit by itself, or that it could not be started
// for want of a pipe or a temporary file.
struct Ending {
    int signal = 0;  // the one that ended it, if one did
    int status = -1;
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the most memory it held at once
};

// Reads up to the end of file and closes the descriptor, which the caller must not use afterwards.
// An interrupted read is tried again, while another error ends the reading with what was got so
// far.
std::string readAll(int fd, bool slowly) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Zero comes only when every copy of the write end is closed, so the parent must have closed
    // its own before calling this.
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            if (slowly) {
                ::usleep(100);  // lets the pipe fill, so that the writer meets EAGAIN
            }
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return text;
}

// The parent prepares all descriptors and the argument list, the child only rearranges them and
// executes the program. The parent then drains standard output, next standard error, and only then
// waits: a child blocked on a full pipe would never exit if it were waited for first.
Ending runProgram(const char* program, const std::vector<std::string>& arguments, Stdout setup,
                  Surroundings surroundings = {}) {
    int errEnds[2];
    int outEnds[2];
    if (::pipe(errEnds) != 0 || ::pipe(outEnds) != 0) {
        return {};
    }
    // The flag belongs to the open pipe and not to the descriptor number, so setting it here also
    // holds for the child's copy on standard output.
    if (setup == Stdout::NonBlockingSlowReader) {
        ::fcntl(outEnds[1], F_SETFL, ::fcntl(outEnds[1], F_GETFL) | O_NONBLOCK);
    }
    // Closed before the fork, so that neither process holds a read end and the pipe has no reader
    // from the start.
    const bool readerGone = setup == Stdout::ReaderGone || setup == Stdout::ReaderGoneSignalIgnored;
    if (readerGone) {
        ::close(outEnds[0]);
    }
    // The list is made before the fork, which leaves the child no memory to allocate. It points
    // into the caller's strings, and execv asks for pointers to non-const although it does not
    // change them.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const int devFull = ::open("/dev/full", O_WRONLY);
    // The temporary file has no lasting name and vanishes with its last descriptor.
    std::FILE* const file = std::tmpfile();
    if (file == nullptr) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errEnds[1], STDERR_FILENO);
        ::signal(SIGPIPE, setup == Stdout::ReaderGoneSignalIgnored ? SIG_IGN : SIG_DFL);
        // Whatever the test runner does, the program must see to this signal itself.
        ::signal(SIGXFSZ, SIG_DFL);
        // Only the soft limit is lowered. It is capped by the hard limit, which an ordinary
        // process may not exceed, so a limit of RLIM_INFINITY simply becomes the most that is
        // allowed.
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = std::min(surroundings.fileSizeLimit, size.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &size);
        // This limit stays in force across exec, so it covers the loading of the program and its
        // libraries as well as its own tables and threads.
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        space.rlim_cur = std::min(surroundings.addressSpaceLimit, space.rlim_max);
        ::setrlimit(RLIMIT_AS, &space);
        // Whichever way is chosen, the originals are closed below, so that the program starts with
        // its standard output and no spare copy of it.
        if (setup == Stdout::DevFull) {
            ::dup2(devFull, STDOUT_FILENO);
        } else if (setup == Stdout::RegularFile) {
            ::dup2(::fileno(file), STDOUT_FILENO);
        } else if (setup == Stdout::Closed) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(outEnds[1], STDOUT_FILENO);
        }
        for (const int fd : {errEnds[0], errEnds[1], outEnds[1], devFull, ::fileno(file)}) {
            ::close(fd);
        }
        // With the reader gone this end was closed before the fork, and its number may since have
        // been given to one of the files opened after it.
        if (!readerGone) {
            ::close(outEnds[0]);
        }
        // Naming the xcb platform keeps Qt from choosing one that needs no display, so a program
        // that started its window system here would abort.
        if (surroundings.withoutDisplay) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(devFull);
    // The parent gives up the file and its copies of both write ends. If it kept those, the reads
    // below would never see the end of file.
    std::fclose(file);
    ::close(errEnds[1]);
    ::close(outEnds[1]);
    Ending ending;
    // There is nothing to read when the reader is gone, as that end is already closed.
    if (!readerGone) {
        ending.out = readAll(outEnds[0], setup == Stdout::NonBlockingSlowReader);
    }
    ending.err = readAll(errEnds[0], false);
    int status = 0;
    // wait4 gives the resource usage of this one child, where getrusage would mix in the children
    // of earlier runs. Linux counts ru_maxrss in kilobytes.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ending.peakKilobytes = usage.ru_maxrss;
    // A process either exits or is killed by a signal, so at most one of these two gets a real
    // value.
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ending;
}

// Starts the command-line program as a process of its own, with its path taken from the build.
Ending runCli(const std::vector<std::string>& arguments, Stdout setup,
              Surroundings surroundings = {}) {
    return runProgram(LINTWIN_CLI_PROGRAM, arguments, setup, surroundings);
}

// Smaller than any answer below but the version.
constexpr rlim_t kFileSizeLimit = 256;

class WriteErrors : public ::testing::Test {
protected:
    static constexpr int kGroups = 50000;
    const lintwin::testing::TemporaryFolder dir{"lintwin-write-errors"};
    std::string input;
    std::string expected;

    // Writes 50000 different lines twice over, so each makes a group of two whose lines stand
    // 50000 apart. The stream closes when this method returns, before a test starts the program.
    void SetUp() override {
        input = dir / "dups.txt";
        // Output of about 2 MB: many times what a pipe holds.
        std::ofstream file(input, std::ios::binary);
        for (int round = 0; round < 2; ++round) {
            for (int line = 0; line < kGroups; ++line) {
                file << "line number " << line << '\n';
            }
        }
        for (int line = 0; line < kGroups; ++line) {
            // The first group reads "[1]" and "[50001]", both with "line number 0"; the groups
            // follow in the order of their first lines.
            for (const int number : {line + 1, line + 1 + kGroups}) {
                expected +=
                    "[" + std::to_string(number) + "]\tline number " + std::to_string(line) + "\n";
            }
        }
    }
};

// Even the short version text must be noticed as lost. Such output may sit in a buffer until the
// program ends, so a failure may only show at the last flush.
TEST_F(WriteErrors, AreReportedAndNeverCountedAsSuccess) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Stdout setup;
        std::string err;
    };
    const std::string full = "lintwin-zaru-cli: write error: No space left on device\n";
    const std::string closed = "lintwin-zaru-cli: write error: Bad file descriptor\n";
    const Case cases[] = {
        {"results to a full device", {input}, Stdout::DevFull, full},
        {"results to a closed output", {input}, Stdout::Closed, closed},
        {"counts to a full device", {"--count", input}, Stdout::DevFull, full},
        {"help to a full device", {"--help"}, Stdout::DevFull, full},
        {"help to a closed output", {"--help"}, Stdout::Closed, closed},
        {"version to a full device", {"--version"}, Stdout::DevFull, full},
        {"version to a closed output", {"--version"}, Stdout::Closed, closed},
    };
    for (const Case& c : cases) {
        const Ending ending = runCli(c.arguments, c.setup);
        EXPECT_EQ(ending.status, 2) << c.name;
        EXPECT_EQ(ending.err, c.err) << c.name;
    }
}

// Past the limit the kernel sends SIGXFSZ, which kills by default; only a program that handles or
// ignores it sees the write fail with EFBIG and can say so.
TEST_F(WriteErrors, AFileGrownPastTheSizeLimitIsAWriteErrorAndNoKill) {
    const std::string scratch = dir / "scratch";
    std::filesystem::create_directory(scratch);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Stdout setup;
        std::string err;
    };
    const std::string tooLarge = "lintwin-zaru-cli: write error: File too large\n";
    // In the last case the listing goes to a pipe, so the limit can strike only the temporary
    // files, and the message names their folder and not the output.
    const Case cases[] = {
        {"results to a file", {input}, Stdout::RegularFile, tooLarge},
        {"counts to a file", {"--count", input}, Stdout::RegularFile, tooLarge},
        {"a copy without repeats to a file", {"--unique", input}, Stdout::RegularFile, tooLarge},
        {"help to a file", {"--help"}, Stdout::RegularFile, tooLarge},
        {"temporary files of a text larger than memory",
         {"-S", "1M", "-T", scratch, input},
         Stdout::Pipe,
         "lintwin-zaru-cli: temporary files in " + scratch + ": File too large\n"},
    };
    for (const Case& c : cases) {
        const Ending ending = runCli(c.arguments, c.setup, {.fileSizeLimit = kFileSizeLimit});
        // Zero means that the signal did not end the program, which is the point of the test;
        // status and message follow from that.
        EXPECT_EQ(ending.signal, 0) << c.name;
        EXPECT_EQ(ending.status, 2) << c.name;
        EXPECT_EQ(ending.err, c.err) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "no temporary file left";
}

#ifdef LINTWIN_WINDOW_PROGRAM
// The window program writes its help on standard output too and has to meet the same limit in the
// same way, under its own name.
TEST(WindowWriteErrors, AFileGrownPastTheSizeLimitIsAWriteErrorAndNoKill) {
    const Ending help = runProgram(LINTWIN_WINDOW_PROGRAM, {"--help"}, Stdout::RegularFile,
                                   {.fileSizeLimit = kFileSizeLimit});
    EXPECT_EQ(help.signal, 0);
    EXPECT_EQ(help.status, 2);
    EXPECT_EQ(help.err, "lintwin-zaru: write error: File too large\n");
}

TEST(WindowWriteErrors, HelpAndVersionThatCannotBeWrittenAreTrouble) {
    for (const char* option : {"--help", "--version"}) {
        const Ending full = runProgram(LINTWIN_WINDOW_PROGRAM, {option}, Stdout::DevFull);
        EXPECT_EQ(full.status, 2) << option;
        EXPECT_EQ(full.err, "lintwin-zaru: write error: No space left on device\n") << option;
        // A reader that has gone is told by the status alone, with no message, while a full device
        // gets both.
        const Ending gone =
            runProgram(LINTWIN_WINDOW_PROGRAM, {option}, Stdout::ReaderGoneSignalIgnored);
        EXPECT_EQ(gone.status, 2) << option;
        EXPECT_EQ(gone.err, "") << option;
    }
}

// Help and wrong options have to be answered before the window system is started, as starting it
// would abort here and neither a status nor a text would come.
TEST(WindowWriteErrors, AnswersOnTheTerminalNeedNoDisplay) {
    const Ending help =
        runProgram(LINTWIN_WINDOW_PROGRAM, {"--help"}, Stdout::Pipe, {.withoutDisplay = true});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: lintwin-zaru")) << help.out;
    const Ending wrong =
        runProgram(LINTWIN_WINDOW_PROGRAM, {"--bogus"}, Stdout::Pipe, {.withoutDisplay = true});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.starts_with("lintwin-zaru: unknown option --bogus\nUsage: "))
        << wrong.err;
}
#endif

TEST_F(WriteErrors, AReaderThatGoesAwayEndsTheRunQuietly) {
    // With the default handling the signal itself ends the program, as a shell expects of a
    // command in a pipeline.
    const Ending signalled = runCli({input}, Stdout::ReaderGone);
    EXPECT_EQ(signalled.signal, SIGPIPE);
    EXPECT_EQ(signalled.err, "");

    const Ending ignored = runCli({input}, Stdout::ReaderGoneSignalIgnored);
    EXPECT_EQ(ignored.status, 2);
    EXPECT_EQ(ignored.err, "") << "no message and no count";
}

// EAGAIN must be waited out without losing or repeating bytes of the part already written. The
// size is compared first because it says more about a loss than a plain mismatch does.
TEST_F(WriteErrors, ANonBlockingOutputWithASlowReaderGetsEveryLine) {
    const Ending ending = runCli({input}, Stdout::NonBlockingSlowReader);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out.size(), expected.size());
    EXPECT_TRUE(ending.out == expected) << "output differs";
    EXPECT_EQ(ending.err, std::to_string(2 * kGroups) + " Duplicates Found\n");
}

TEST(AddressSpaceLimit, ARunPrintsEveryRepeatOrSaysWhyNeverPartOfThem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under such a limit";
#endif
    // Millions of short lines, each repeated: under a tight `ulimit -v` threads and tables
    // fail to be made at every stage, in memory and through scratch files.
    const lintwin::testing::TemporaryFolder dir{"lintwin-address-space"};
    const std::string path = (dir.path() / "short lines").string();
    {
        std::string text;
        // Four million lines of 100000 different numbers: each comes 40 times, in about 23 MB of
        // text.
        for (int i = 0; i < 4000000; ++i) {
            text += std::to_string(i % 100000) + "\n";
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    // The run without a limit gives the output and count that a limited run must match if it
    // claims success.
    const Ending free = runCli({path}, Stdout::Pipe);
    ASSERT_EQ(free.status, 0);
    // From limits that leave little beyond the program itself to ones with ample room, each tried
    // with the default budget, two smaller ones and folding.
    for (const rlim_t megabytes : {120, 200, 300, 400, 600}) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"-S", "64M"}, {"-S", "128M"}, {"--ignore-case"}}) {
            std::vector<std::string> arguments = options;
            arguments.push_back(path);
            const Ending limited =
                runCli(arguments, Stdout::Pipe, {.addressSpaceLimit = megabytes << 20});
            const std::string where = std::to_string(megabytes) + " MB, " +
                                      (options.empty() ? "default" : options.back()) + ": " +
                                      limited.err;
            EXPECT_EQ(limited.signal, 0) << where;
            // Two endings are allowed: status 2 with a message and no count, or status 0 with the
            // complete result. A crash or a listing cut short fits neither.
            if (limited.status == 2) {
                EXPECT_TRUE(limited.err.starts_with("lintwin-zaru-cli: ")) << where;
                EXPECT_EQ(limited.err.find("Duplicates Found"), std::string::npos) << where;
            } else {
                EXPECT_EQ(limited.status, 0) << where;
                EXPECT_EQ(limited.err, free.err) << where;
                EXPECT_TRUE(limited.out == free.out) << where << "output differs";
            }
        }
    }
}

TEST(ListingMemory, LongRepeatedLinesAreListedWithinTheBudgetOrWhatItNeedsIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is held besides the budget";
#endif
    // Lines of 2 MB, four of each: one printed as it stands, one whose quotes csv doubles and
    // one whose controls json writes in six bytes each.
    const lintwin::testing::TemporaryFolder dir{"lintwin-listing-memory"};
    const std::string path = (dir.path() / "long lines").string();
    {
        constexpr std::size_t kLine = std::size_t{2} << 20;
        const std::string texts[] = {std::string(kLine, 'a'), std::string(kLine, '"'),
                                     std::string(kLine, '\x01')};
        std::ofstream file(path, std::ios::binary);
        for (int round = 0; round < 4; ++round) {
            for (const std::string& text : texts) {
                file << text << '\n';
            }
        }
    }
    // Two one-letter lines make a run that holds hardly more than the program itself. Its peak,
    // with 2 MB to spare, is what the budget is not asked to cover.
    const std::string tiny = (dir.path() / "tiny").string();
    std::ofstream(tiny, std::ios::binary) << "a\na\n";
    // What the program holds of its own, whatever it reads.
    const long ownKilobytes = runCli({tiny}, Stdout::Pipe).peakKilobytes + 2048;
    // The first figure is the memory needed and the second what is free. The match is against all
    // of standard error, so no other output may stand beside the message.
    const std::regex needSaid(
        "lintwin-zaru-cli: .*: Not enough memory to write the duplicates: it needs about ([0-9]+) "
        "MB and ([0-9]+) MB are free\n");
    const std::vector<std::vector<std::string>> listings = {
        {"--format", "plain"}, {"--format", "json"}, {"--format", "csv"},
        {"--format", "grep"},  {"--count"},          {"--count", "--format", "csv"}};
    for (const std::vector<std::string>& listing : listings) {
        std::vector<std::string> arguments = listing;
        arguments.push_back(path);
        // Only a digest of the whole listing is kept: a child's peak counts the memory it
        // was forked with.
        std::size_t wholeDigest = 0;
        {
            // The output is released at the end of this block, before the next child is forked.
            const Ending whole = runCli(arguments, Stdout::Pipe);
            ASSERT_EQ(whole.status, 0);
            wholeDigest = std::hash<std::string>{}(whole.out);
        }
        // From a little more than the text to room for a few records beside it.
        for (const int megabytes : {32, 40, 48, 64}) {
            std::vector<std::string> budgeted = {"-S", std::to_string(megabytes) + "M"};
            budgeted.insert(budgeted.end(), arguments.begin(), arguments.end());
            const Ending run = runCli(budgeted, Stdout::Pipe);
            const std::string where =
                listing.back() + " in " + std::to_string(megabytes) + " MB: " + run.err;
            EXPECT_EQ(run.signal, 0) << where;
            // The budget in MB is turned into kilobytes: 32 MB allow 32768 KB beside what the
            // program holds of its own.
            EXPECT_LE(run.peakKilobytes, (megabytes << 10) + ownKilobytes) << where;
            // Twelve lines of 2 MB are 24 MB of text. The smaller budgets may leave too little for
            // a listing, but 64 MB must be enough for every format, even for a json line that
            // grows from 2 to 12 MB.
            if (megabytes == 64) {
                EXPECT_EQ(run.status, 0) << where;
            }
            // A run that succeeds must have printed the whole listing; the checks below are for
            // one that refused.
            if (run.status == 0) {
                EXPECT_EQ(std::hash<std::string>{}(run.out), wholeDigest)
                    << where << "output differs";
                continue;
            }
            EXPECT_EQ(run.status, 2) << where;
            std::smatch figures;
            ASSERT_TRUE(std::regex_match(run.err, figures, needSaid)) << where;
            // A refusal is honest only if it needs more than is free. The figures point into the
            // message, so the ending must outlive them.
            EXPECT_GT(std::stoul(figures[1]), std::stoul(figures[2])) << where;
        }
    }
}

// Here a refusal is not accepted: even with 32 MB the run must succeed, keep within the budget and
// print the same bytes as the run without one.
TEST(ListingMemory, RunsOfLongLinesAreListedWithinTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is held besides the budget";
#endif
    // Runs of four lines of 2 MB: a range of them listed as one piece holds them all, more
    // than the budget leaves beside the text, while they can always be listed line by line.
    const lintwin::testing::TemporaryFolder dir{"lintwin-runs-memory"};
    const std::string path = (dir.path() / "long runs").string();
    {
        constexpr std::size_t kLine = std::size_t{2} << 20;
        std::ofstream file(path, std::ios::binary);
        // Each character makes one run of four equal neighbours, so the three runs come to 24 MB,
        // and 32 MB leave about 8 MB beside the text.
        for (const char c : {'a', '"', '\x01'}) {
            for (int round = 0; round < 4; ++round) {
                file << std::string(kLine, c) << '\n';
            }
        }
    }
    const std::string tiny = (dir.path() / "tiny").string();
    std::ofstream(tiny, std::ios::binary) << "a\na\n";
    const long ownKilobytes = runCli({tiny}, Stdout::Pipe).peakKilobytes + 2048;
    // The empty list stands for the plain listing of each line; the others print one entry for a
    // run.
    for (const std::vector<std::string>& listing :
         std::vector<std::vector<std::string>>{{}, {"--count"}, {"-d"}}) {
        std::vector<std::string> arguments = {"--adjacent"};
        arguments.insert(arguments.end(), listing.begin(), listing.end());
        arguments.push_back(path);
        std::size_t wholeDigest = 0;
        {
            // As above, only the digest outlives this block, so the peaks measured next are not
            // raised by the output held here.
            const Ending whole = runCli(arguments, Stdout::Pipe);
            ASSERT_EQ(whole.status, 0);
            wholeDigest = std::hash<std::string>{}(whole.out);
        }
        for (const int megabytes : {32, 64}) {
            std::vector<std::string> budgeted = {"-S", std::to_string(megabytes) + "M"};
            budgeted.insert(budgeted.end(), arguments.begin(), arguments.end());
            const Ending run = runCli(budgeted, Stdout::Pipe);
            const std::string where = (listing.empty() ? "each line" : listing.back()) + " in " +
                                      std::to_string(megabytes) + " MB: " + run.err;
            // The message is part of the label, so a refusal shows its reason in the failure.
            EXPECT_EQ(run.status, 0) << where;
            EXPECT_LE(run.peakKilobytes, (megabytes << 10) + ownKilobytes) << where;
            EXPECT_EQ(std::hash<std::string>{}(run.out), wholeDigest) << where << "output differs";
        }
    }
}

}  // namespace
