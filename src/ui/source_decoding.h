#pragma once

#include "commands/copied_line_text.h"
#include "ui/encoding_choice.h"

#include <QString>
#include <QStringDecoder>

#include <string_view>

namespace lintwin {

class EncodingDetector;

// How the window turns the loaded text's bytes into characters, for showing and copying
// alike. The engine keeps comparing bytes; only what a person reads is decoded.
class SourceDecoding final : public CopiedLineText {
public:
    explicit SourceDecoding(const EncodingDetector& detector);

    // A new text is coming: nothing is known about it yet.
    void reset();
    // The same file is read again: the encoding chosen for it, if any, stays chosen.
    void resetKeepingChoice();
    // Looks at a sample of the text again while its encoding is not settled; a text grows
    // while it loads. True when its lines now decode differently.
    bool update(const LoadedText& text);
    // Shows the loaded text as `encoding`, a name the decoder knows, until the next reset();
    // the bytes stay as they are. True when its lines now decode differently.
    bool choose(const std::string& encoding);
    // Whether choose() can apply: a text is loaded, and its bytes are the file's own, not
    // those converted from UTF-16.
    bool canChoose() const { return m_loaded && m_choice.basis != EncodingBasis::Utf16; }

    // Invalid bytes become replacement characters.
    QString decode(std::string_view bytes) const;
    // True when decode(bytes) reads them as UTF-8 and keeps every one: the bytes are valid
    // UTF-8 and do not begin with a byte order mark, which decoding drops.
    bool decodesUnchanged(std::string_view bytes) const;
    // A line's text as copies hold it: its bytes when they decode unchanged, else what
    // decode() makes of them, in UTF-8.
    bool keepsBytes(std::string_view line) const override { return decodesUnchanged(line); }
    Size measure(std::string_view line) const override;
    char* write(std::string_view line, char* out) const override;
    // Whether the encoding was chosen rather than found.
    bool chosen() const { return m_choice.basis == EncodingBasis::Chosen; }
    // For a user who asks how the file is shown; empty before a text is loaded.
    QString description() const;
    EncodingBasis basis() const { return m_choice.basis; }
    // The decoder's own name for what it decodes, e.g. "windows-1252".
    const QString& encodingName() const { return m_encodingName; }

private:
    void apply(EncodingChoice choice);

    const EncodingDetector& m_detector;
    EncodingChoice m_choice;
    // Chosen for the text before it was read again, applied once it comes.
    std::string m_keptChoice;
    bool m_loaded = false;
    bool m_settled = false;
    QString m_encodingName;
    // Decoding one line changes the decoder's state, which is reset before each line.
    mutable QStringDecoder m_decoder;
};

}  // namespace lintwin
