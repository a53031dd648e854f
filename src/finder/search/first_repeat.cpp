#include "finder/search/first_repeat.h"

#include "finder/bulk_memory.h"
#include "finder/byte_order_mark.h"
#include "finder/comparison_keys.h"
#include "finder/line_break_search.h"
#include "finder/line_hash.h"
#include "finder/stream_head.h"
#include "finder/text_loader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lintwin {

namespace {

// Small reads, so that a repeat near the start is told without reading much past it.
constexpr std::size_t kReadBytes = 64 << 10;
// A line at a time on one thread is about ten times slower than the whole search on all of
// them: the text is read so only up to 8 MB, or a 32nd of a larger file, then searched whole,
// so that a late first repeat costs the whole search and about a third more.
constexpr std::uint64_t kReadAloneShare = 32;
constexpr std::uint64_t kLeastReadAlone = std::uint64_t{8} << 20;
// A stream's bytes are kept to be read again, up to this share of the budget, as the loader
// keeps them.
constexpr std::uint64_t kStreamShare = 4;
constexpr std::uint64_t kLeastStreamHold = 1 << 20;

// The whole search, when it must decide, prints nothing.
class NoFormat final : public GroupFormat {
public:
    void appendEntry(std::string&, std::uint64_t, std::string_view, GroupPosition) const override {}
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

// The keys seen, each once: their bytes one after another, and a table of their hashes
// probed in order, half full at most. Every growth is counted before it is made.
class KeySet {
public:
    enum class Added { New, Seen, NoRoom };

    KeySet() : m_hashKey(HashKey::random()) {}

    // Adds `key` unless it is there, within `room` bytes for all the set holds.
    Added add(std::string_view key, std::uint64_t room) {
        const std::uint64_t hash = hashLine(key, m_hashKey) | 1;  // 0 marks a free slot
        if (!m_slots.empty()) {
            for (std::size_t slot = firstSlot(hash);; slot = (slot + 1) & (m_slots.size() - 1)) {
                const Slot& held = m_slots[slot];
                if (held.hash == 0) {
                    break;
                }
                if (held.hash == hash && held.size == key.size() &&
                    std::memcmp(m_bytes.data() + held.at, key.data(), key.size()) == 0) {
                    return Added::Seen;
                }
            }
        }
        if ((m_count + 1) * 2 > m_slots.size() && !grow(room)) {
            return Added::NoRoom;
        }
        if (m_bytes.size() + key.size() > m_bytes.capacity()) {
            const std::uint64_t capacity =
                std::max<std::uint64_t>(m_bytes.size() + key.size(), m_bytes.capacity() * 2);
            if (heldBytes() + capacity > room) {
                return Added::NoRoom;
            }
            m_bytes.reserve(static_cast<std::size_t>(capacity));
        }
        place({hash, m_bytes.size(), key.size()});
        m_bytes.append(key);
        ++m_count;
        return Added::New;
    }

    std::uint64_t heldBytes() const { return m_bytes.capacity() + m_slots.size() * sizeof(Slot); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t at = 0;
        std::uint64_t size = 0;
    };

    // Doubles the table, the old one held beside the new one while they are moved over.
    bool grow(std::uint64_t room) {
        const std::size_t size = std::max<std::size_t>(kFirstSlots, m_slots.size() * 2);
        if (heldBytes() + size * sizeof(Slot) > room) {
            return false;
        }
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.hash != 0) {
                place(slot);
            }
        }
        return true;
    }

    // Past the low bit, which every hash held has set.
    std::size_t firstSlot(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> 1) & (m_slots.size() - 1);
    }

    void place(const Slot& slot) {
        std::size_t at = firstSlot(slot.hash);
        while (m_slots[at].hash != 0) {
            at = (at + 1) & (m_slots.size() - 1);
        }
        m_slots[at] = slot;
    }

    static constexpr std::size_t kFirstSlots = 1024;

    const HashKey m_hashKey;
    std::string m_bytes;
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

class FirstRepeatSearch {
public:
    enum class Answer { Found, None, Undecided };

    FirstRepeatSearch(const ByteSource& source, const RepeatSearchOptions& options,
                      std::uint64_t budget)
        : m_source(source),
          m_options(options),
          m_budget(budget),
          m_readAlone(std::max(kLeastReadAlone, source.expectedSize() / kReadAloneShare)) {}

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
            if (offset > m_readAlone) {
                return Answer::Undecided;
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
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at < end) {
            if (m_afterCr && *at == '\n' && !records) {
                m_afterCr = false;
                ++at;
                continue;
            }
            m_afterCr = false;
            const char* const lineEnd =
                records ? findEitherByte(at, end, '\0', '\0') : findEitherByte(at, end, '\n', '\r');
            const std::string_view piece(at, static_cast<std::size_t>(lineEnd - at));
            if (lineEnd == end) {
                m_line.append(piece);
                if (m_line.size() + m_keys.heldBytes() + m_keptRoom > m_budget) {
                    return Answer::Undecided;
                }
                break;
            }
            m_afterCr = *lineEnd == '\r' && !records;
            at = lineEnd + 1;
            // A line within one read is taken where it stands.
            Answer answer = Answer::None;
            if (m_line.empty()) {
                answer = lineEnded(piece);
            } else {
                m_line.append(piece);
                answer = lineEnded(m_line);
                m_line.clear();
            }
            if (answer != Answer::None) {
                return answer;
            }
        }
        if (atEnd && !m_line.empty()) {
            return lineEnded(m_line);
        }
        return Answer::None;
    }

    Answer lineEnded(std::string_view line) {
        std::string_view key = line;
        if (!m_options.comparison.exact()) {
            m_key.clear();
            appendComparisonKey(line, m_options.comparison, m_scratch, m_key);
            key = m_key;
        }
        if (key.empty()) {
            return Answer::None;
        }
        switch (m_keys.add(key, m_budget - std::min(m_budget, m_keptRoom))) {
            case KeySet::Added::New:
                return Answer::None;
            case KeySet::Added::Seen:
                return Answer::Found;
            case KeySet::Added::NoRoom:
                break;
        }
        return Answer::Undecided;
    }

    // Room for `more` of a stream's bytes to be kept, counted beside the keys, made by halves.
    bool makeRoom(std::size_t more) {
        if (m_keptSize + more > m_keptRoom) {
            const std::uint64_t room =
                std::max({kLeastStreamHold, m_keptRoom + m_keptRoom / 2, m_keptSize + more});
            if (room > m_budget / kStreamShare ||
                room + m_keptRoom + m_keys.heldBytes() > m_budget) {
                return false;
            }
            BulkBytes grown = allocateBulkBytes(static_cast<std::size_t>(room));
            if (m_keptSize > 0) {
                std::memcpy(grown.get(), m_kept.get(), static_cast<std::size_t>(m_keptSize));
            }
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
    const std::uint64_t m_readAlone;  // of a file, before the whole search takes over
    std::optional<SearchFailure> m_failure;
    std::string m_head;  // the text's first bytes, until they tell its mark
    std::string m_line;  // the line read so far, when it began in an earlier read
    bool m_afterCr = false;
    KeyScratch m_scratch;
    std::string m_key;
    KeySet m_keys;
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
