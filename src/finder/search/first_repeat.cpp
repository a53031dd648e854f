#include "finder/search/first_repeat.h"

#include "finder/bulk_memory.h"
#include "finder/byte_order_mark.h"
#include "finder/comparison_keys.h"
#include "finder/stream_head.h"
#include "finder/text_loader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace lintwin {

namespace {

// Small reads, so that a repeat near the start is told without reading much past it.
constexpr std::size_t kReadBytes = 64 << 10;
// What a held key takes besides its bytes: its string, its node and its share of the buckets.
constexpr std::uint64_t kHeldKeyFrame = 80;
// A stream's bytes are kept to be read again, up to this share of the budget, as the loader
// keeps them.
constexpr std::uint64_t kStreamShare = 4;
constexpr std::uint64_t kLeastStreamHold = 1 << 20;

// The whole search, when it must decide, prints nothing.
class NoFormat final : public GroupFormat {
public:
    void appendEntry(std::string&, std::uint64_t, std::string_view) const override {}
    void appendGroup(std::string&, std::uint64_t, std::uint64_t, std::string_view) const override {}
};

class NoListing final : public GroupListing {
public:
    bool start(bool) override { return true; }
    bool finish() override { return true; }
    bool begin(std::uint64_t) override { return true; }
    bool add(std::string_view) override { return true; }
    bool end(std::uint64_t) override { return true; }
};

class FirstRepeatSearch {
public:
    enum class Answer { Found, None, Undecided };

    FirstRepeatSearch(const ByteSource& source, const RepeatSearchOptions& options,
                      std::uint64_t budget)
        : m_source(source), m_options(options), m_budget(budget) {}

    Answer run() {
        std::string buffer(kReadBytes, '\0');
        std::uint64_t offset = 0;
        bool started = false;
        for (;;) {
            if (m_source.isStream() && !makeRoom(buffer.size())) {
                return Answer::Undecided;
            }
            const ReadOutcome read = m_source.readAt(offset, buffer);
            if (read.failed()) {
                m_failure = ReadFailed{read.error};
                return Answer::Undecided;
            }
            const std::string_view bytes(buffer.data(), read.bytesRead);
            offset += read.bytesRead;
            if (m_source.isStream()) {
                keep(bytes);
            }
            if (!started) {
                // The start tells how the text is read: a decoded one is left to the whole
                // search.
                m_head.append(bytes);
                if (m_head.size() < kLongestByteOrderMark && !bytes.empty()) {
                    continue;
                }
                started = true;
                std::string_view head = m_head;
                switch (byteOrderMarkOf(head.substr(0, kLongestByteOrderMark))) {
                    case ByteOrderMark::None:
                        break;
                    case ByteOrderMark::Utf8:
                        head.remove_prefix(kUtf8ByteOrderMarkSize);
                        break;
                    default:
                        return Answer::Undecided;
                }
                if (const Answer answer = take(head, bytes.empty()); answer != Answer::None) {
                    return answer;
                }
                std::string().swap(m_head);
            } else if (const Answer answer = take(bytes, bytes.empty()); answer != Answer::None) {
                return answer;
            }
            if (bytes.empty()) {
                return Answer::None;
            }
        }
    }

    const std::optional<SearchFailure>& failure() const { return m_failure; }

    // The stream's bytes read so far, to be read again before the rest of it.
    TextLoader::StreamHeadBytes keptBytes(std::unique_ptr<ByteSource> rest) {
        return {std::move(m_kept), m_keptSize, std::move(rest)};
    }

private:
    // Lines of `bytes`, the end of the text once `atEnd`: Found at the first repeat,
    // Undecided once the keys seen no longer fit.
    Answer take(std::string_view bytes, bool atEnd) {
        const bool records = m_options.recordEnd == RecordEnd::Nul;
        for (std::size_t at = 0; at < bytes.size();) {
            const char byte = bytes[at];
            if (m_afterCr && byte == '\n' && !records) {
                m_afterCr = false;
                ++at;
                continue;
            }
            m_afterCr = false;
            const std::size_t end =
                records ? bytes.find('\0', at) : bytes.find_first_of(std::string_view("\r\n"), at);
            if (end == std::string_view::npos) {
                m_line.append(bytes.substr(at));
                if (m_line.size() + m_heldBytes > m_budget) {
                    return Answer::Undecided;
                }
                break;
            }
            m_line.append(bytes.substr(at, end - at));
            m_afterCr = bytes[end] == '\r' && !records;
            at = end + 1;
            if (const Answer answer = lineEnded(); answer != Answer::None) {
                return answer;
            }
        }
        if (atEnd && !m_line.empty()) {
            return lineEnded();
        }
        return Answer::None;
    }

    Answer lineEnded() {
        std::string key;
        if (m_options.comparison.exact()) {
            key.swap(m_line);
        } else {
            appendComparisonKey(m_line, m_options.comparison, m_scratch, key);
        }
        m_line.clear();
        if (key.empty()) {
            return Answer::None;
        }
        if (m_keys.contains(key)) {
            return Answer::Found;
        }
        m_heldBytes += key.size() + kHeldKeyFrame;
        if (m_heldBytes > m_budget) {
            return Answer::Undecided;
        }
        m_keys.insert(std::move(key));
        return Answer::None;
    }

    // Room for `more` of a stream's bytes to be kept, counted beside the keys, made by halves.
    bool makeRoom(std::size_t more) {
        if (m_keptSize + more > m_keptRoom) {
            const std::uint64_t room =
                std::max({kLeastStreamHold, m_keptRoom + m_keptRoom / 2, m_keptSize + more});
            if (room > m_budget / kStreamShare || room + m_keptRoom + m_heldBytes > m_budget) {
                return false;
            }
            BulkBytes grown = allocateBulkBytes(static_cast<std::size_t>(room));
            if (m_keptSize > 0) {
                std::memcpy(grown.get(), m_kept.get(), static_cast<std::size_t>(m_keptSize));
            }
            m_heldBytes += room - m_keptRoom;
            m_kept = std::move(grown);
            m_keptRoom = room;
        }
        return true;
    }

    void keep(std::string_view bytes) {
        if (!bytes.empty()) {
            std::memcpy(m_kept.get() + m_keptSize, bytes.data(), bytes.size());
        }
        m_keptSize += bytes.size();
    }

    const ByteSource& m_source;
    const RepeatSearchOptions& m_options;
    const std::uint64_t m_budget;
    std::optional<SearchFailure> m_failure;
    std::string m_head;  // the text's first bytes, until they tell its mark
    std::string m_line;  // the line read so far
    bool m_afterCr = false;
    KeyScratch m_scratch;
    std::unordered_set<std::string> m_keys;
    std::uint64_t m_heldBytes = 0;  // the keys and the kept bytes
    BulkBytes m_kept;
    std::uint64_t m_keptSize = 0;
    std::uint64_t m_keptRoom = 0;
};

}  // namespace

std::variant<bool, SearchFailure> hasRepeatedLine(std::unique_ptr<ByteSource> source,
                                                  const RepeatSearchOptions& options,
                                                  const MemoryProbe& memoryAvailable,
                                                  ScratchSpace& space) {
    const std::uint64_t budget =
        options.budget.value_or(memoryAvailable().value_or(std::uint64_t{64} << 20));
    std::unique_ptr<ByteSource> whole;
    {
        // The keys are let go before the whole search takes its memory.
        FirstRepeatSearch first(*source, options, budget);
        try {
            switch (first.run()) {
                case FirstRepeatSearch::Answer::Found:
                    return true;
                case FirstRepeatSearch::Answer::None:
                    return false;
                case FirstRepeatSearch::Answer::Undecided:
                    break;
            }
        } catch (const std::bad_alloc&) {
            // What the keys could not take, the whole search may do in scratch files.
        }
        if (first.failure()) {
            return *first.failure();
        }
        if (source->isStream()) {
            whole = std::make_unique<StreamHead>(first.keptBytes(std::move(source)));
        } else {
            whole = std::move(source);
        }
    }
    const NoFormat format;
    NoListing listing;
    const RepeatSearchOutcome found =
        searchRepeats(std::move(whole), options, memoryAvailable, space, format, listing);
    if (const SearchFailure* failure = std::get_if<SearchFailure>(&found)) {
        return *failure;
    }
    if (const SpilledRepeats* spilled = std::get_if<SpilledRepeats>(&found)) {
        return spilled->entries > 0;
    }
    return std::get<HeldRepeats>(found).results.entryCount() > 0;
}

}  // namespace lintwin
