#include "command_line.h"
#include "posix_file_access.h"

#include <unistd.h>
#include <cerrno>
#include <string_view>
#include <vector>

namespace {

class DescriptorOutput final : public lintwin::OutputStream {
public:
    explicit DescriptorOutput(int fd) : m_fd(fd) {}

    void write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;  // a closed pipe or full disk: nothing more can be said
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

private:
    int m_fd;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorOutput out(STDOUT_FILENO);
    DescriptorOutput err(STDERR_FILENO);
    const lintwin::PosixFileAccess files;
    return lintwin::runCommandLine(arguments, files, out, err);
}
