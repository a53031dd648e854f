#include "ui/encoding_choice.h"

#include "platform/encoding_detector.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace lintwin {

namespace {

constexpr std::size_t kSamplePlaces = 32;
constexpr std::size_t kBytesPerPlace = 2048;
// The detector weighs every byte it is given, at about a millisecond per 6 KiB.
constexpr std::size_t kDetectorBytes = 16 * 1024;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

struct Utf8Tally {
    bool ascii = true;
    std::size_t validSequences = 0;  // characters of two or more bytes
    std::size_t invalidBytes = 0;
};

// Bytes after a lead byte, and the range the first of them must lie in (which rules out
// overlong forms, surrogates and values beyond U+10FFFF); 0 for a byte no character starts with.
struct LeadByte {
    int following = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

LeadByte leadByte(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {1};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {2, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {3, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

Utf8Tally tallyUtf8(std::string_view bytes) {
    Utf8Tally tally;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        tally.ascii = false;
        const LeadByte lead = leadByte(byte);
        bool valid =
            lead.following > 0 && at + static_cast<std::size_t>(lead.following) < bytes.size();
        for (int next = 1; valid && next <= lead.following; ++next) {
            const auto follow = static_cast<unsigned char>(bytes[at + next]);
            valid = next == 1 ? follow >= lead.low && follow <= lead.high : isContinuation(follow);
        }
        if (valid) {
            ++tally.validSequences;
            at += static_cast<std::size_t>(lead.following) + 1;
        } else {
            ++tally.invalidBytes;
            ++at;
        }
    }
    return tally;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Appends up to the place's share of bytes, whole lines where they fit.
void appendPlace(const LoadedText& text, std::size_t firstLine, std::size_t endLine,
                 std::string& sample) {
    std::size_t taken = 0;
    for (std::size_t line = firstLine; line < endLine && taken < kBytesPerPlace; ++line) {
        std::string_view bytes = text.line(line);
        const std::size_t room = kBytesPerPlace - taken;
        if (bytes.size() > room) {
            // Cut before a character's first byte, so that the cut leaves no broken UTF-8.
            std::size_t cut = room;
            while (cut > 0 && room - cut < 3 &&
                   isContinuation(static_cast<unsigned char>(bytes[cut]))) {
                --cut;
            }
            bytes = bytes.substr(0, cut);
        }
        sample.append(bytes);
        sample.push_back('\n');
        taken += bytes.size() + 1;
    }
}

// The lines of `sample` with bytes beyond ASCII, as many as fit kDetectorBytes: lines of
// ASCII alone tell the detector nothing.
std::string detectorInput(std::string_view sample) {
    std::string input;
    while (!sample.empty() && input.size() < kDetectorBytes) {
        const std::size_t end = std::min(sample.find('\n'), sample.size());
        const std::string_view line = sample.substr(0, end);
        sample.remove_prefix(std::min(end + 1, sample.size()));
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            input.append(line.substr(0, kDetectorBytes - input.size()));
            input.push_back('\n');
        }
    }
    return input;
}

}  // namespace

std::string textSample(const LoadedText& text) {
    const std::size_t lines = text.lineCount();
    std::string sample;
    std::size_t reached = 0;  // lines before this one are in the sample already
    for (std::size_t place = 0; place < kSamplePlaces; ++place) {
        const std::size_t first = std::max(reached, lines * place / kSamplePlaces);
        const std::size_t end = lines * (place + 1) / kSamplePlaces;
        if (first >= end) {
            continue;
        }
        const std::size_t before = sample.size();
        appendPlace(text, first, end, sample);
        // A place of short lines ends where it ran out of room.
        reached =
            first + static_cast<std::size_t>(std::count(
                        sample.begin() + static_cast<std::ptrdiff_t>(before), sample.end(), '\n'));
    }
    return sample;
}

bool isFullSample(std::string_view sample) {
    return sample.size() >= kSamplePlaces * kBytesPerPlace;
}

EncodingChoice chooseEncoding(std::string_view sample, const EncodingDetector& detector) {
    const Utf8Tally tally = tallyUtf8(sample);
    if (tally.ascii) {
        return {EncodingBasis::Ascii, {}};
    }
    // Text in another encoding seldom forms valid UTF-8 characters by chance, so a few
    // stray bytes among many valid characters are damage to a UTF-8 file.
    if (tally.validSequences > tally.invalidBytes) {
        return {EncodingBasis::Utf8, {}};
    }
    std::string name = upperCase(detector.detect(detectorInput(sample)));
    if (name.empty() || name == "ASCII") {
        return {EncodingBasis::Locale, {}};
    }
    if (name == "UTF-8") {
        return {EncodingBasis::Utf8, {}};
    }
    // Bytes 0x80 to 0x9F are control codes in ISO-8859-1 that no text uses; files labelled
    // so are Windows-1252 in practice, which agrees on every other byte.
    if (name == "ISO-8859-1") {
        name = "WINDOWS-1252";
    }
    return {EncodingBasis::Detected, std::move(name)};
}

}  // namespace lintwin
