#include "platform/whole_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <variant>

namespace lintwin {

namespace {

constexpr const char* kNotRegularFile = "Not a regular file";
// Links followed before the chain is taken for a loop, as the system itself counts.
constexpr int kMostLinks = 40;

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

// "" for a file at the root, so that folder + "/" + name always joins.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file a save replaces, and what it was when there was one.
struct SavePlace {
    std::string path;
    std::optional<struct stat> existing;
};

// `path`, or the file its links lead to, so that a link stays a link and the file it names
// takes the copy; a link that leads nowhere yet is where the new file goes.
std::variant<SavePlace, std::string> placeOf(std::string path) {
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                return SavePlace{std::move(path), std::nullopt};
            }
            return reasonFor(errno);
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) {
                return std::string(kNotRegularFile);
            }
            return SavePlace{std::move(path), info};
        }
        if (links == kMostLinks) {
            return reasonFor(ELOOP);
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return reasonFor(errno);
        }
        if (static_cast<std::size_t>(length) == target.size()) {
            return reasonFor(ENAMETOOLONG);
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? std::move(target) : folderOf(path) + "/" + target;
    }
}

// A new file in `folder` under a name no other file has. One that replaces another starts
// private and is given the old file's mode at the end; a new one is made as the system makes
// any, under the umask and the folder's default access rules.
int createTemporary(const std::string& folder, bool replacing, std::string& name) {
    constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/lintwin-zaru-";
        for (int letter = 0; letter < 6; ++letter) {
            name += kLetters[pick(random)];
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                              replacing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

class TemporaryFileWriting final : public WholeFileWriting {
public:
    TemporaryFileWriting(SavePlace place, std::string temporary, int fd, SaveCalls calls)
        : m_place(std::move(place)),
          m_temporary(std::move(temporary)),
          m_fd(fd),
          m_calls(std::move(calls)) {}
    ~TemporaryFileWriting() override { discard(); }
    TemporaryFileWriting(const TemporaryFileWriting&) = delete;
    TemporaryFileWriting& operator=(const TemporaryFileWriting&) = delete;

    bool write(std::string_view bytes) override {
        if (!m_error.empty()) {
            return false;
        }
        const std::optional<WriteFailure> failure =
            m_calls.write ? writeFully(m_fd, bytes, m_calls.write) : writeFully(m_fd, bytes);
        if (failure) {
            m_error = failure->reason;
        }
        return !failure;
    }

    std::optional<std::string> commit() override {
        if (!m_error.empty()) {
            return fail(m_error);
        }
        keepOwnerAndMode();
        // A full disk or quota may only show when the bytes reach it.
        if ((m_calls.sync ? m_calls.sync(m_fd) : ::fsync(m_fd)) != 0) {
            return fail(reasonFor(errno));
        }
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0 && errno != EINTR) {
            return fail(reasonFor(errno));
        }
        // Something else may have taken the name since the save began.
        struct stat now {};
        if (::lstat(m_place.path.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
            return fail(kNotRegularFile);
        }
        if (::rename(m_temporary.c_str(), m_place.path.c_str()) != 0) {
            return fail(reasonFor(errno));
        }
        m_temporary.clear();
        return std::nullopt;
    }

    std::string error() const override { return m_error; }

private:
    // The replaced file's owner, group and mode, as far as the system lets this process give
    // them. A set-id bit is dropped with the owner or group it names: kept, it would lend
    // this user's rights to whoever runs the file.
    void keepOwnerAndMode() const {
        if (!m_place.existing) {
            return;
        }
        const struct stat& was = *m_place.existing;
        if (::fchown(m_fd, was.st_uid, was.st_gid) != 0) {
            (void)::fchown(m_fd, static_cast<uid_t>(-1), was.st_gid);
        }
        mode_t mode = was.st_mode & 07777;
        struct stat now {};
        const bool known = ::fstat(m_fd, &now) == 0;
        if (!known || now.st_uid != was.st_uid) {
            mode &= ~S_ISUID;
        }
        if (!known || now.st_gid != was.st_gid) {
            mode &= ~S_ISGID;
        }
        // A file system without modes keeps its own.
        (void)::fchmod(m_fd, mode);
    }

    std::string fail(std::string reason) {
        m_error = std::move(reason);
        discard();
        return m_error;
    }

    void discard() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_temporary.empty()) {
            ::unlink(m_temporary.c_str());
            m_temporary.clear();
        }
    }

    SavePlace m_place;
    std::string m_temporary;  // empty once it has taken the place, or is gone
    int m_fd;
    SaveCalls m_calls;
    std::string m_error;
};

}  // namespace

WholeFileStart beginWholeFileWriting(const std::string& path, SaveCalls calls) {
    std::variant<SavePlace, std::string> found = placeOf(path);
    if (auto* reason = std::get_if<std::string>(&found)) {
        return {nullptr, std::move(*reason)};
    }
    SavePlace place = std::get<SavePlace>(std::move(found));
    std::string temporary;
    const int fd = createTemporary(folderOf(place.path), place.existing.has_value(), temporary);
    if (fd < 0) {
        return {nullptr, reasonFor(errno)};
    }
    return {std::make_unique<TemporaryFileWriting>(std::move(place), std::move(temporary), fd,
                                                   std::move(calls)),
            {}};
}

}  // namespace lintwin
