// Writes a test file of generated lines; the same options always give the same file.
#include "line_generator.h"
#include "parse_number.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lintwin::bench::LineEnding;
using lintwin::bench::LineMix;
using lintwin::bench::LineSettings;
using lintwin::bench::parseNumber;

// The values in parentheses repeat by hand the initial values of LineSettings in line_generator.h,
// so a default changed there must be changed here too. main() prints this text through data(),
// which works because it views a string literal that ends in a null.
constexpr std::string_view kUsage =
    "Usage: generate-lines [options] --output PATH\n"
    "Writes a file of generated lines of printable ASCII; the same options give the same file.\n"
    "\n"
    "  --output PATH         where to write, - for standard output\n"
    "  --lines N             how many lines (1000000)\n"
    "  --mode MODE           mixed, unique, identical, drawn or former-hash-collisions\n"
    "                        (mixed); drawn lines are random characters of the alphabet,\n"
    "                        repeating by chance; former-hash-collisions makes 16-byte\n"
    "                        lines that all hash alike under the unkeyed hash the scan\n"
    "                        once used\n"
    "  --symbols N           in drawn mode, the size of the alphabet, 1 to 94 (64)\n"
    "  --duplicates SHARE    in mixed mode, the share of lines in duplicate groups (0.3)\n"
    "  --group-size MIN-MAX  lines in one duplicate group (2-5)\n"
    "  --length MIN-MAX      bytes in one line, terminator not counted (30-50)\n"
    "  --ending END          lf, crlf or cr (lf)\n"
    "  --seed N              a different seed gives a different file of the same shape (1)\n";

// The settings start at their defaults, so an option left out needs no handling. When error is
// set, the settings may be only partly filled in and must not be used.
struct Request {
    LineSettings settings;
    std::string output;
    bool help = false;
    std::string error;
};

// Only the form is checked here: "1.5" passes and is turned down later by checkSettings(), while
// "30%" fails because strtod stops at the percent sign.
bool parseShare(std::string_view text, double& value) {
    // from_chars for double is missing on some standard libraries, so go through strtod.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno for a value out of range but does not clear it on success, so a leftover
    // value would look like a failure.
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    // On an empty text strtod stops where it started, which is also the end, so only the empty()
    // test keeps "" from passing as 0.
    return errno == 0 && !copy.empty() && end == copy.c_str() + copy.size();
}

// "A-B", or "A" for both.
template <typename Number>
bool parseRange(std::string_view text, Number& low, Number& high) {
    // "30-50" splits into 30 and 50, while "-5" fails because nothing stands before the dash. When
    // the second half is bad, low has already changed, so a caller must drop both on false. Which
    // of the two is larger is left to checkSettings().
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return parseNumber(text, low) && parseNumber(text, high);
    }
    return parseNumber(text.substr(0, dash), low) && parseNumber(text.substr(dash + 1), high);
}

// The match is exact and case-sensitive. An empty result lets applyOption() report the bad name
// instead of falling back to a mode silently.
std::optional<LineMix> parseMode(std::string_view text) {
    if (text == "mixed") {
        return LineMix::Mixed;
    }
    if (text == "unique") {
        return LineMix::AllUnique;
    }
    if (text == "identical") {
        return LineMix::AllIdentical;
    }
    if (text == "former-hash-collisions") {
        return LineMix::FormerHashCollisions;
    }
    if (text == "drawn") {
        return LineMix::Drawn;
    }
    return std::nullopt;
}

std::optional<LineEnding> parseEnding(std::string_view text) {
    if (text == "lf") {
        return LineEnding::Lf;
    }
    if (text == "crlf") {
        return LineEnding::CrLf;
    }
    if (text == "cr") {
        return LineEnding::Cr;
    }
    return std::nullopt;
}

// Takes one option and its value; false with request.error set when they make no sense.
bool applyOption(std::string_view name, std::string_view value, Request& request) {
    LineSettings& settings = request.settings;
    bool understood = false;
    if (name == "--output") {
        request.output = std::string(value);
        // An empty path, as in "--output=", is refused here, so the message names the option.
        understood = !value.empty();
    } else if (name == "--lines") {
        understood = parseNumber(value, settings.lineCount);
    } else if (name == "--mode") {
        const std::optional<LineMix> mix = parseMode(value);
        // A bad name leaves the mode as it was; the failure is carried by understood alone.
        settings.mix = mix.value_or(settings.mix);
        understood = mix.has_value();
    } else if (name == "--duplicates") {
        understood = parseShare(value, settings.duplicateShare);
    } else if (name == "--group-size") {
        understood = parseRange(value, settings.minGroupSize, settings.maxGroupSize);
    } else if (name == "--length") {
        understood = parseRange(value, settings.minLength, settings.maxLength);
    } else if (name == "--ending") {
        const std::optional<LineEnding> ending = parseEnding(value);
        settings.ending = ending.value_or(settings.ending);
        understood = ending.has_value();
    } else if (name == "--symbols") {
        understood = parseNumber(value, settings.symbolCount);
    } else if (name == "--seed") {
        understood = parseNumber(value, settings.seed);
    } else {
        request.error = "unknown option " + std::string(name);
        // Returning here keeps the message below from replacing this one.
        return false;
    }
    if (!understood) {
        request.error = "cannot use '" + std::string(value) + "' for " + std::string(name);
    }
    return understood;
}

// Arguments are read left to right up to the first error or --help, so a --help after a bad option
// is not reached. A repeated option replaces the earlier value.
Request parseArguments(const std::vector<std::string_view>& arguments) {
    Request request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        if (name == "--help") {
            request.help = true;
            return request;
        }
        std::string_view value;
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, which lets "--output -" through.
            // Advancing i keeps the loop from reading the value again as an option.
            value = arguments[++i];
        } else {
            request.error = name.starts_with("--") ? std::string(name) + " needs a value"
                                                   : "unknown argument " + std::string(name);
            return request;
        }
        if (!applyOption(name, value, request)) {
            return request;
        }
    }
    if (request.output.empty()) {
        request.error = "no --output given";
    } else {
        request.error = lintwin::bench::checkSettings(request.settings);
    }
    return request;
}

// Owns the output file descriptor and remembers the first write failure.
class OutputFile {
public:
    // "-" stands for standard output, which is never closed here; a file of that name can be given
    // as "./-". A failed open fills m_error, and write() then does nothing.
    explicit OutputFile(const std::string& path)
        : m_fd(path == "-" ? STDOUT_FILENO
                           : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
          m_owned(path != "-") {
        if (m_fd < 0) {
            m_error = std::strerror(errno);
        }
    }
    ~OutputFile() {
        if (m_owned && m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes) {
        // A write may take only part of the bytes: if 1,000 of 4,000 go out, the next round starts
        // at byte 1,000. An interrupted call matches neither branch and is tried again. Once
        // m_error is set the loop is not entered, so the first failure is the one reported.
        while (m_error.empty() && !bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno != EINTR) {
                m_error = std::strerror(errno);
            } else if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            }
        }
    }

    // Empty when everything reached the file.
    std::string finish() {
        // Some file systems report a failed write only on close, so a failure here counts as a
        // write failure.
        if (m_error.empty() && m_owned && ::close(m_fd) != 0) {
            m_error = std::strerror(errno);
        }
        m_owned = false;
        return m_error;
    }

    const std::string& error() const { return m_error; }

private:
    int m_fd;
    bool m_owned;
    std::string m_error;
};

}  // namespace

int main(int argc, char** argv) {
    // With argc at 0 there is no program name to skip, and starting at argv + 1 would put the
    // start past the end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Request request = parseArguments(arguments);
    if (request.help) {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (!request.error.empty()) {
        std::fprintf(stderr, "generate-lines: %s\n\n%s", request.error.c_str(), kUsage.data());
        return 2;
    }
    // Opening empties an existing file, so this comes only after the whole command line has been
    // accepted.
    OutputFile file(request.output);
    if (!file.error().empty()) {
        std::fprintf(stderr, "generate-lines: %s: %s\n", request.output.c_str(),
                     file.error().c_str());
        return 1;
    }
    // The sink cannot report failure, so after a write error the generator still runs to its end
    // and the error surfaces in finish().
    const lintwin::bench::LineCounts counts = lintwin::bench::generateLines(
        request.settings, [&file](std::string_view block) { file.write(block); });
    const std::string error = file.finish();
    if (!error.empty()) {
        std::fprintf(stderr, "generate-lines: %s: %s\n", request.output.c_str(), error.c_str());
        return 1;
    }
    // The summary goes to stderr because stdout may be carrying the lines. In drawn mode both
    // duplicate figures stay 0, since repeats are not counted there.
    std::fprintf(stderr, "%s: %llu lines, %llu bytes, %llu lines in %llu duplicate groups\n",
                 request.output.c_str(), static_cast<unsigned long long>(counts.lines),
                 static_cast<unsigned long long>(counts.bytes),
                 static_cast<unsigned long long>(counts.duplicateLines),
                 static_cast<unsigned long long>(counts.groups));
    return 0;
}
