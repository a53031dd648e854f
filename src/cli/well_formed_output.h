#pragma once

#include "cli/output_stream.h"
#include "finder/well_formed_utf8.h"

#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// A listing of a text decoded from UTF-16 on its way to `out`: what the decoder wrote for
// what it could not decode is printed as U+FFFD, so that a reader gets well-formed UTF-8
// while the lines were compared by their own code units. Every listing ends its last record
// with LF or NUL, so nothing is held at its end.
class WellFormedOutput final : public OutputStream {
public:
    explicit WellFormedOutput(OutputStream& out) : m_out(out) {}

protected:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        // Most pieces hold nothing to repair: they are not copied.
        if (m_text.passesAsItIs(bytes)) {
            return m_out.write(bytes) ? std::nullopt : m_out.failure();
        }
        // The rest are repaired a bounded part at a time, however long their lines.
        while (!bytes.empty()) {
            const std::string_view part = bytes.substr(0, kRepairedBytes);
            bytes.remove_prefix(part.size());
            m_piece.clear();
            m_text.append(part, m_piece);
            if (!m_out.write(m_piece)) {
                return m_out.failure();
            }
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t kRepairedBytes = std::size_t{64} << 10;

    OutputStream& m_out;
    WellFormedUtf8 m_text;
    std::string m_piece;
};

}  // namespace lintwin
