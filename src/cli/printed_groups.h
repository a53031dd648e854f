#pragma once

#include "cli/output_stream.h"
#include "cli/well_formed_output.h"
#include "finder/spill/group_listing.h"

#include <string>
#include <string_view>

namespace lintwin {

// The groups of a spilled scan to the output, a large piece at a time: most groups print a
// line or two. Lines decoded from UTF-16 go through WellFormedOutput, as in memory.
class PrintedGroups final : public GroupListing {
public:
    // `header` comes before the first group, even when there is none.
    explicit PrintedGroups(OutputStream& out, std::string_view header = {})
        : m_out(out), m_wellFormed(out), m_listing(&out), m_piece(header) {}

    bool start(bool decodedFromUtf16) override {
        m_listing = decodedFromUtf16 ? &m_wellFormed : &m_out;
        return !m_out.failure();
    }
    bool begin(std::uint64_t) override { return !m_out.failure(); }
    bool add(std::string_view printed) override {
        if (m_piece.size() + printed.size() > kPieceBytes && !finish()) {
            return false;
        }
        if (printed.size() > kPieceBytes) {
            return m_listing->write(printed);
        }
        m_piece += printed;
        return true;
    }
    bool end(std::uint64_t) override { return !m_out.failure(); }
    bool finish() override {
        const bool written = m_listing->write(m_piece);
        m_piece.clear();
        return written;
    }

private:
    static constexpr std::size_t kPieceBytes = 1 << 20;

    OutputStream& m_out;
    WellFormedOutput m_wellFormed;
    OutputStream* m_listing;
    std::string m_piece;
};

}  // namespace lintwin
