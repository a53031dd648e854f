#include "source_decoding.h"

#include "encoding_detector.h"
#include "locale_encoding.h"
#include "well_formed_utf8.h"

namespace lintwin {

SourceDecoding::SourceDecoding(const EncodingDetector& detector)
    : m_detector(detector), m_decoder(QStringDecoder::Utf8) {}

void SourceDecoding::reset() {
    m_loaded = false;
    m_settled = false;
    apply({});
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

void SourceDecoding::apply(EncodingChoice choice) {
    m_choice = std::move(choice);
    std::string name = "UTF-8";
    switch (m_choice.basis) {
        case EncodingBasis::Ascii:
        case EncodingBasis::Utf8:
        case EncodingBasis::Utf16:
            break;
        case EncodingBasis::Detected:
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
    return m_encodingName == QLatin1String("UTF-8") && !bytes.starts_with("\xEF\xBB\xBF") &&
           QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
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
        case EncodingBasis::Locale:
            break;
    }
    return QStringLiteral(
               "Shown in the locale's encoding (%1): the file is not UTF-8, and no "
               "other encoding was recognised")
        .arg(encodingName());
}

}  // namespace lintwin
