#include "ui/source_decoding.h"

#include "finder/byte_order_mark.h"
#include "finder/well_formed_utf8.h"
#include "platform/encoding_detector.h"
#include "platform/locale_encoding.h"

#include <bit>
#include <cstring>
#include <utility>

namespace lintwin {

namespace {

// The UTF-16 units of valid UTF-8: one a character, whose first byte is any but 10xxxxxx,
// and two for a character beyond the first plane, whose first byte is 11110xxx.
std::uint64_t utf16Units(std::string_view utf8) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t units = 0;
    std::size_t at = 0;
    // Eight bytes at a time: shifted left, each byte's lower bits come to its own top bit.
    for (; at + 8 <= utf8.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + at, 8);
        if ((word & kHighBits) == 0) {
            units += 8;
            continue;
        }
        const std::uint64_t following = word & ~(word << 1) & kHighBits;
        const std::uint64_t fourByteLead =
            word & (word << 1) & (word << 2) & (word << 3) & ~(word << 4) & kHighBits;
        units += 8 - static_cast<std::uint64_t>(std::popcount(following)) +
                 static_cast<std::uint64_t>(std::popcount(fourByteLead));
    }
    for (; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        units += static_cast<std::uint64_t>((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return units;
}

}  // namespace

SourceDecoding::SourceDecoding(const EncodingDetector& detector)
    : m_detector(detector), m_decoder(QStringDecoder::Utf8) {}

void SourceDecoding::reset() {
    m_loaded = false;
    m_settled = false;
    m_keptChoice.clear();
    apply({});
}

void SourceDecoding::resetKeepingChoice() {
    std::string kept = chosen() ? m_choice.name : std::string();
    reset();
    m_keptChoice = std::move(kept);
}

bool SourceDecoding::update(const LoadedText& text) {
    if (m_settled || text.empty()) {
        return false;
    }
    const QString before = description();
    m_loaded = true;
    if (text.decodedFromUtf16()) {
        m_settled = true;
        apply({EncodingBasis::Utf16, {}});
    } else if (!m_keptChoice.empty()) {
        m_settled = true;
        apply({EncodingBasis::Chosen, std::exchange(m_keptChoice, {})});
    } else {
        const std::string sample = textSample(text);
        EncodingChoice choice = chooseEncoding(sample, m_detector);
        // A full sample with bytes beyond ASCII has said all a sample can say; a smaller one
        // is looked at again as the text grows.
        m_settled = choice.basis != EncodingBasis::Ascii && isFullSample(sample);
        apply(std::move(choice));
    }
    return description() != before;
}

bool SourceDecoding::choose(const std::string& encoding) {
    if (!canChoose() || !QStringDecoder(encoding.c_str()).isValid()) {
        return false;
    }
    const QString before = m_encodingName;
    m_settled = true;  // a growing text no longer changes it
    apply({EncodingBasis::Chosen, encoding});
    return m_encodingName != before;
}

void SourceDecoding::apply(EncodingChoice choice) {
    m_choice = std::move(choice);
    std::string name = "UTF-8";
    switch (m_choice.basis) {
        case EncodingBasis::Ascii:
        case EncodingBasis::Utf8:
        case EncodingBasis::Utf16:
            break;
        case EncodingBasis::Detected:
        case EncodingBasis::Chosen:
            name = m_choice.name;
            break;
        case EncodingBasis::Locale:
            if (const std::string locale = localeEncoding(); !locale.empty()) {
                name = locale;
            }
            break;
    }
    m_decoder = QStringDecoder(name.c_str());
    if (!m_decoder.isValid()) {
        // A name the decoder does not know is as good as no name.
        if (m_choice.basis == EncodingBasis::Detected) {
            apply({EncodingBasis::Locale, {}});
            return;
        }
        name = "UTF-8";
        m_decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    // Some decoders have no name of their own; then the one they were asked for stands.
    const char* own = m_decoder.name();
    m_encodingName = QString::fromLatin1(own != nullptr ? own : name.c_str());
}

QString SourceDecoding::decode(std::string_view bytes) const {
    m_decoder.resetState();
    if (m_choice.basis == EncodingBasis::Utf16) {
        // One replacement character for each unit that does not decode, as the command line
        // tool prints it, rather than one for each byte the decoder wrote for it.
        const std::string text = wellFormedUtf8(bytes);
        return m_decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    }
    return m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool SourceDecoding::decodesUnchanged(std::string_view bytes) const {
    return m_encodingName == QLatin1String("UTF-8") &&
           byteOrderMarkOf(bytes) != ByteOrderMark::Utf8 &&
           QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

CopiedLineText::Size SourceDecoding::measure(std::string_view line) const {
    if (decodesUnchanged(line)) {
        return {line.size(), utf16Units(line), 0};
    }
    const QString decoded = decode(line);
    const QByteArray utf8 = decoded.toUtf8();
    // Both are made whole, with the room their conversions asked for.
    return {static_cast<std::uint64_t>(utf8.size()), static_cast<std::uint64_t>(decoded.size()),
            static_cast<std::uint64_t>(2 * decoded.capacity() + utf8.capacity())};
}

char* SourceDecoding::write(std::string_view line, char* out) const {
    if (decodesUnchanged(line)) {
        if (!line.empty()) {  // an empty view may have no data pointer, which memcpy must not get
            std::memcpy(out, line.data(), line.size());
        }
        return out + line.size();
    }
    const QByteArray utf8 = decode(line).toUtf8();
    std::memcpy(out, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return out + utf8.size();
}

QString SourceDecoding::description() const {
    if (!m_loaded) {
        return {};
    }
    switch (m_choice.basis) {
        case EncodingBasis::Ascii:
            return QStringLiteral("Shown as UTF-8: the lines sampled are plain ASCII");
        case EncodingBasis::Utf8:
            return QStringLiteral("Shown as UTF-8");
        case EncodingBasis::Utf16:
            return QStringLiteral("Shown as UTF-8, converted from UTF-16 (byte order mark)");
        case EncodingBasis::Detected:
            return QStringLiteral("Shown as %1, detected from a sample of the file")
                .arg(encodingName());
        case EncodingBasis::Chosen:
            return QStringLiteral("Shown as %1, as chosen").arg(encodingName());
        case EncodingBasis::Locale:
            break;
    }
    return QStringLiteral(
               "Shown in the locale's encoding (%1): the file is not UTF-8, and no "
               "other encoding was recognised")
        .arg(encodingName());
}

}  // namespace lintwin
