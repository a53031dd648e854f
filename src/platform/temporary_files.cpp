/*
 * Makes scratch files that keep no name in their folder, so the kernel frees their space when the
 * last descriptor closes, even if the process is killed. The folder object opens one descriptor
 * for each create call and hands it to the file object, which closes it. Writes go by explicit
 * offset, so the descriptor's own position plays no part.
 */
#include "platform/temporary_files.h"

#include "platform/positional_read.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace lintwin {

namespace {

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

class TemporaryFile final : public ScratchFile {
public:
    explicit TemporaryFile(int fd) : m_fd(fd) {}
    ~TemporaryFile() override { ::close(m_fd); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::optional<std::string> append(std::string_view bytes) override {
        // The size grows only after all bytes are written, so after a failure the next append
        // starts at the same offset and covers the partial bytes.
        std::optional<std::string> failure = overwrite(m_size, bytes);
        if (!failure) {
            m_size += bytes.size();
        }
        return failure;
    }

    // Leaves m_size alone, even when writing past the end; only append moves it.
    std::optional<std::string> overwrite(std::uint64_t offset, std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written =
                ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return reasonFor(errno);
            }
            if (written == 0) {
                return reasonFor(EIO);  // no progress and no reason: do not spin
            }
            // The kernel may take fewer bytes than offered: of 10 bytes at offset 100 it may write
            // 4, and the loop goes on with 6 at 104.
            bytes.remove_prefix(static_cast<std::size_t>(written));
            offset += static_cast<std::uint64_t>(written);
        }
        return std::nullopt;
    }

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        return readAtOffset(m_fd, offset, buffer);
    }

    std::uint64_t size() const override { return m_size; }

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

class TemporaryFolder final : public ScratchSpace {
public:
    explicit TemporaryFolder(std::string folder) : m_folder(std::move(folder)) {}

    std::variant<std::unique_ptr<ScratchFile>, std::string> create() override {
        // A file without a name where the system has them; else a name taken away at once,
        // with signals held off so that none can end the process in between.
        int fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // These errors can mean that the kernel or file system lacks nameless files. Others, such
        // as a denied permission, are reported without a second try.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string pattern = m_folder + "/lintwin-zaru-XXXXXX";
            sigset_t all;
            sigset_t before;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, &before);
            // The chosen name is written into the pattern itself, which is what unlink then
            // removes.
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            const int error = errno;
            if (fd >= 0) {
                ::unlink(pattern.c_str());
            }
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            // The calls since may have changed errno, and the message below reads it.
            errno = error;
        }
        if (fd < 0) {
            return "cannot make a temporary file: " + reasonFor(errno);
        }
        return std::make_unique<TemporaryFile>(fd);
    }

    std::string where() const override { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<ScratchSpace> temporaryFiles(const std::string& folder) {
    if (!folder.empty()) {
        return std::make_unique<TemporaryFolder>(folder);
    }
    // An empty TMPDIR counts as unset. The folder is not checked here; a bad one shows when create
    // fails.
    const char* const fromEnvironment = std::getenv("TMPDIR");
    return std::make_unique<TemporaryFolder>(
        fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp");
}

}  // namespace lintwin
