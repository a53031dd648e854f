#include "finder/search/first_repeat.h"

#include "finder/bulk_memory.h"
#include "finder/comparison_keys.h"
#include "finder/line_hash.h"
#include "finder/lines_in_pieces.h"
#include "finder/stream_head.h"
#include "finder/text_loader.h"
#include "finder/utf16_decoder.h"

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

// Small reads, so that a repeat near the start is told without reading much past it, and
// smaller in a small budget, which the tables of a read's lines take a share of.
constexpr std::size_t kMostReadBytes = 64 << 10;
constexpr std::size_t kLeastReadBytes = 4 << 10;
constexpr std::uint64_t kReadShare = 512;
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

// A line longer than this share of the budget is left to the whole search, which says
// whether it can be grouped at all.
constexpr std::uint64_t kLineShare = 8;

// What reading a line at a time holds besides the keys and a stream's kept bytes, whatever
// its lines: a read; the line being split, and its key when it is not the line itself; the
// first read once more while it is decoded from UTF-16; and a view and a start for each line
// a read may end, in tables grown by doubling.
std::uint64_t readingNeed(std::uint64_t budget, std::size_t readBytes, bool exact) {
    const std::uint64_t decoded = Utf16Decoder::maxOutput(readBytes);
    constexpr std::uint64_t kLineTables = sizeof(std::string_view) + sizeof(std::uint64_t);
    constexpr std::uint64_t kTableSlack = 2048;
    const std::uint64_t line = budget / kLineShare;
    return 2 * readBytes + (exact ? line : 2 * line) + decoded +
           2 * (decoded + kTableSlack) * kLineTables;
}

class FirstRepeatSearch {
public:
    enum class Answer { Found, None, Undecided };

    FirstRepeatSearch(const ByteSource& source, const RepeatSearchOptions& options,
                      std::uint64_t budget)
        : m_source(source),
          m_options(options),
          m_budget(budget),
          m_readAlone(std::max(kLeastReadAlone, source.expectedSize() / kReadAloneShare)),
          m_readBytes(static_cast<std::size_t>(
              std::clamp<std::uint64_t>(budget / kReadShare, kLeastReadBytes, kMostReadBytes))),
          m_reading(readingNeed(budget, m_readBytes, options.comparison.exact())),
          m_lines(options.recordEnd, static_cast<std::size_t>(budget / kLineShare)) {}

    Answer run() {
        if (m_reading > m_budget) {
            return Answer::Undecided;
        }
        std::string buffer(m_readBytes, '\0');
        std::uint64_t offset = 0;
        for (;;) {
            if (m_source.isStream() && !makeRoom(buffer.size())) {
                return Answer::Undecided;
            }
            const ReadOutcome read = m_source.readAt(offset, buffer);
            if (read.failed()) {
                m_failure = ReadFailed{read.error};
                return Answer::Undecided;
            }
            offset += read.bytesRead;
            const bool atEnd = read.bytesRead == 0;
            if (m_source.isStream()) {
                keep({buffer.data(), read.bytesRead});
            } else if (atEnd && offset < m_source.expectedSize()) {
                return Answer::Undecided;  // cut short: the whole search says how
            }
            m_ended.clear();
            if (atEnd) {
                m_lines.finish(m_ended);
            } else {
                m_lines.feed({buffer.data(), read.bytesRead}, m_ended);
            }
            // UTF-32 and lines longer than its share are the whole search's to take.
            if (m_lines.utf32() || m_lines.lineTooLong()) {
                return Answer::Undecided;
            }
            for (const std::string_view line : m_ended) {
                if (const Answer answer = lineEnded(line); answer != Answer::None) {
                    return answer;
                }
            }
            if (atEnd) {
                // A stream tells its own changes as it is read.
                return !m_source.isStream() && m_source.changedSinceOpened() ? Answer::Undecided
                                                                             : Answer::None;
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
    // What the keys may hold beside the reading and the kept bytes.
    std::uint64_t keysRoom() const { return m_budget - std::min(m_budget, m_reading + m_keptRoom); }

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
        switch (m_keys.add(key, keysRoom())) {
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
                room + m_keptRoom + m_keys.heldBytes() + m_reading > m_budget) {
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
    const std::size_t m_readBytes;
    const std::uint64_t m_reading;  // readingNeed()
    std::optional<SearchFailure> m_failure;
    LinesInPieces m_lines;
    std::vector<std::string_view> m_ended;  // the lines the last read ended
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
