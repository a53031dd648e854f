#include "line_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace lintwin::bench {

namespace {

constexpr std::size_t kBlockSize = 4 << 20;
// A line's last characters spell its text's number in these digits, so that texts with
// different numbers can never be equal, however the random part falls.
constexpr char kFirstDigit = '!';
constexpr std::uint64_t kDigitCount = 94;  // '!' to '~'
constexpr std::size_t kCollidingLength = 16;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        m_state += 0x9e3779b97f4a7c15ULL;
        return mix(m_state);
    }

    // Below `bound`; the bias of the modulo is far below anything a benchmark can see.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t m_state;
};

std::size_t digitsFor(std::uint64_t distinctTexts);

std::uint64_t distinctTextsAtMost(const LineSettings& settings) {
    return settings.mix == LineMix::AllIdentical ? 1
                                                 : std::max<std::uint64_t>(settings.lineCount, 1);
}

// Drawn lines carry no number: their texts fall where chance puts them.
std::size_t numberDigits(const LineSettings& settings) {
    return settings.mix == LineMix::Drawn ? 0 : digitsFor(distinctTextsAtMost(settings));
}

std::size_t digitsFor(std::uint64_t distinctTexts) {
    std::size_t digits = 1;
    std::uint64_t reach = kDigitCount;
    while (reach < distinctTexts) {
        ++digits;
        if (reach > std::numeric_limits<std::uint64_t>::max() / kDigitCount) {
            break;
        }
        reach *= kDigitCount;
    }
    return digits;
}

std::string_view terminatorOf(LineEnding ending) {
    switch (ending) {
        case LineEnding::CrLf:
            return "\r\n";
        case LineEnding::Cr:
            return "\r";
        case LineEnding::Lf:
            break;
    }
    return "\n";
}

// Turns text numbers into lines and gathers them into blocks for the sink.
class BlockWriter {
public:
    BlockWriter(const LineSettings& settings, const std::function<void(std::string_view)>& sink)
        : m_settings(settings),
          m_sink(sink),
          m_terminator(terminatorOf(settings.ending)),
          m_digits(numberDigits(settings)),
          m_block(kBlockSize + std::max(settings.maxLength, kCollidingLength) + m_terminator.size(),
                  '\0') {}

    void writeLine(std::string_view line) {
        char* out = m_block.data() + m_used;
        std::copy(line.begin(), line.end(), out);
        std::copy(m_terminator.begin(), m_terminator.end(), out + line.size());
        m_used += line.size() + m_terminator.size();
        if (m_used >= kBlockSize) {
            flush();
        }
    }

    void writeLine(std::uint64_t text) {
        RandomStream random(mix(m_settings.seed ^ mix(text + 1)));
        const std::size_t length =
            m_settings.minLength + random.below(m_settings.maxLength - m_settings.minLength + 1);
        char* out = m_block.data() + m_used;
        const std::size_t randomPart = length - m_digits;
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < randomPart; ++i) {
            if (i % 8 == 0) {
                bits = random.next();
            }
            // Printable ASCII, space to tilde, or the first symbols after the space.
            out[i] = m_settings.mix == LineMix::Drawn
                         ? static_cast<char>('!' + (((bits & 0xff) * m_settings.symbolCount) >> 8))
                         : static_cast<char>(' ' + (((bits & 0xff) * 95) >> 8));
            bits >>= 8;
        }
        std::uint64_t number = text;
        for (std::size_t i = length; i > randomPart; --i) {
            out[i - 1] = static_cast<char>(kFirstDigit + number % kDigitCount);
            number /= kDigitCount;
        }
        std::copy(m_terminator.begin(), m_terminator.end(), out + length);
        m_used += length + m_terminator.size();
        if (m_used >= kBlockSize) {
            flush();
        }
    }

    void flush() {
        if (m_used > 0) {
            m_sink(std::string_view(m_block.data(), m_used));
            m_bytes += m_used;
            m_used = 0;
        }
    }

    std::uint64_t bytes() const { return m_bytes; }

private:
    const LineSettings& m_settings;
    const std::function<void(std::string_view)>& m_sink;
    const std::string_view m_terminator;
    const std::size_t m_digits;
    std::string m_block;
    std::size_t m_used = 0;
    std::uint64_t m_bytes = 0;
};

// The unkeyed line hash the scan used before its hash took a key, as far as 16-byte lines
// need it: two 8-byte words, each xored in, multiplied and folded. What follows the second
// word only mixes bijectively, so lines whose state after their second word agrees collide.
constexpr std::uint64_t kFormerMultiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t formerStateAfter(std::uint64_t state, std::uint64_t word) {
    state = (state ^ word) * kFormerMultiplier;
    return state ^ (state >> 29);
}

bool printable(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(word >> (8 * i));
        if (byte < ' ' || byte > '~') {
            return false;
        }
    }
    return true;
}

// Each line's first word counts up in printable digits, so no two lines are equal; its
// second word brings the state to one target, and a first word whose second would not be
// printable is passed over (about 2,800 are tried for every line taken).
void writeFormerHashCollisions(const LineSettings& settings, BlockWriter& writer) {
    const std::uint64_t target = 0x3f3f3f3f3f3f3f3fULL ^ mix(settings.seed);
    std::array<unsigned char, 8> digits{};
    RandomStream random(mix(settings.seed ^ 0x2545F4914F6CDD1DULL));
    for (unsigned char& digit : digits) {
        digit = static_cast<unsigned char>(' ' + random.below(95));
    }
    std::array<char, kCollidingLength> line{};
    for (std::uint64_t written = 0; written < settings.lineCount;) {
        for (unsigned char& digit : digits) {
            digit = digit == '~' ? ' ' : static_cast<unsigned char>(digit + 1);
            if (digit != ' ') {
                break;
            }
        }
        std::uint64_t first;
        std::memcpy(&first, digits.data(), 8);
        const std::uint64_t second =
            target ^ formerStateAfter(kCollidingLength * kFormerMultiplier, first);
        if (!printable(second)) {
            continue;
        }
        std::memcpy(line.data(), &first, 8);
        std::memcpy(line.data() + 8, &second, 8);
        writer.writeLine(std::string_view(line.data(), line.size()));
        ++written;
    }
}

// The text number of every line: groups first, then unique lines, then shuffled.
std::vector<std::uint64_t> mixedLayout(const LineSettings& settings, LineCounts& counts) {
    RandomStream random(mix(settings.seed) ^ 0x5bd1e9955bd1e995ULL);
    const auto wanted = static_cast<std::uint64_t>(
        std::llround(settings.duplicateShare * static_cast<double>(settings.lineCount)));
    std::vector<std::uint64_t> texts;
    texts.reserve(settings.lineCount);
    std::uint64_t text = 0;
    std::uint64_t remaining = wanted;
    // A last group cut short to one line becomes a unique line.
    while (remaining >= 2) {
        const std::uint64_t size = std::min(
            remaining, settings.minGroupSize +
                           random.below(settings.maxGroupSize - settings.minGroupSize + 1));
        texts.insert(texts.end(), size, text++);
        remaining -= size;
        counts.duplicateLines += size;
        ++counts.groups;
    }
    while (texts.size() < settings.lineCount) {
        texts.push_back(text++);
    }
    for (std::size_t i = texts.size(); i > 1; --i) {
        std::swap(texts[i - 1], texts[random.below(i)]);
    }
    return texts;
}

}  // namespace

std::string checkSettings(const LineSettings& settings) {
    if (!(settings.duplicateShare >= 0.0 && settings.duplicateShare <= 1.0)) {
        return "the share of duplicate lines must be between 0 and 1";
    }
    if (settings.minGroupSize < 2 || settings.maxGroupSize < settings.minGroupSize) {
        return "group sizes must be at least 2, the smallest first";
    }
    if (settings.minLength < 1 || settings.maxLength < settings.minLength) {
        return "line lengths must be at least 1, the shortest first";
    }
    if (settings.symbolCount < 1 || settings.symbolCount > 94) {
        return "the alphabet must have 1 to 94 symbols";
    }
    const std::size_t digits = numberDigits(settings);
    if (settings.minLength < digits) {
        return "lines of " + std::to_string(settings.minLength) + " bytes are too short to keep " +
               std::to_string(settings.lineCount) + " lines apart; use at least " +
               std::to_string(digits);
    }
    return {};
}

LineCounts generateLines(const LineSettings& settings,
                         const std::function<void(std::string_view)>& sink) {
    LineCounts counts;
    counts.lines = settings.lineCount;
    BlockWriter writer(settings, sink);
    switch (settings.mix) {
        case LineMix::Mixed:
            for (const std::uint64_t text : mixedLayout(settings, counts)) {
                writer.writeLine(text);
            }
            break;
        case LineMix::AllUnique:
            for (std::uint64_t line = 0; line < settings.lineCount; ++line) {
                writer.writeLine(line);
            }
            break;
        case LineMix::FormerHashCollisions:
            writeFormerHashCollisions(settings, writer);
            break;
        case LineMix::AllIdentical:
            for (std::uint64_t line = 0; line < settings.lineCount; ++line) {
                writer.writeLine(0);
            }
            if (settings.lineCount >= 2) {
                counts.duplicateLines = settings.lineCount;
                counts.groups = 1;
            }
            break;
        case LineMix::Drawn:
            // Each line is its own draw; which of them repeat is not counted.
            for (std::uint64_t line = 0; line < settings.lineCount; ++line) {
                writer.writeLine(line);
            }
            break;
    }
    writer.flush();
    counts.bytes = writer.bytes();
    return counts;
}

std::string generateText(const LineSettings& settings) {
    std::string text;
    const std::size_t averageLine = (settings.minLength + settings.maxLength) / 2 + 2;
    text.reserve(settings.lineCount * averageLine + averageLine);
    generateLines(settings, [&text](std::string_view block) { text.append(block); });
    return text;
}

}  // namespace lintwin::bench
