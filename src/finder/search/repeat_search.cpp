#include "finder/search/repeat_search.h"

#include "finder/memory_need.h"
#include "finder/process_memory.h"
#include "finder/scan_keys.h"
#include "finder/search/held_text_scan.h"
#include "finder/search/search_budget.h"
#include "finder/slice_budget.h"
#include "finder/spill/line_feeds.h"
#include "finder/spill/spilled_scan.h"
#include "finder/stream_head.h"
#include "finder/text_loader.h"

#include <exception>
#include <new>
#include <string>
#include <system_error>

namespace lintwin {

namespace {

// A stream's size is not known: a partition that turns out too large is dealt out again.
constexpr std::size_t kStreamPartitions = 256;

class RepeatSearch {
public:
    RepeatSearch(const RepeatSearchOptions& options, const MemoryProbe& memoryAvailable,
                 ScratchSpace& space, const GroupFormat& format, GroupListing& listing)
        : m_options(options),
          m_memoryAvailable(memoryAvailable),
          m_space(space),
          m_format(format),
          m_listing(listing) {}

    RepeatSearchOutcome run(std::unique_ptr<ByteSource> source) {
        try {
            return search(std::move(source));
        } catch (const NotEnoughMemory& error) {
            return MemoryRanOut{error.shortage(), std::nullopt};
        } catch (const std::bad_alloc&) {
            return MemoryRanOut{MemoryShortage{m_now}, std::nullopt};
        } catch (const std::system_error& error) {
            // A thread that cannot be started under an address-space limit lacks memory too.
            return MemoryRanOut{MemoryShortage{m_now}, error.code().message()};
        } catch (const std::exception& error) {
            return UnexpectedFailure{error.what()};
        }
    }

private:
    RepeatSearchOutcome search(std::unique_ptr<ByteSource> source) {
        const std::optional<std::uint64_t>& budget = m_options.budget;
        const bool exact = m_options.comparison.exact();
        const std::uint64_t fileSize = source->isStream() ? 0 : source->expectedSize();
        LoadedText text;
        {
            TextLoader loader(std::move(source), text, m_memoryAvailable, m_options.recordEnd);
            if (budget) {
                // A text whose lines and their scan would not fit is worked through in scratch
                // files; a stream's bytes are held up to a quarter of the budget, for it to be
                // read again beside what dealing its lines out takes, and a line of it too long
                // to be grouped is given up as soon as it is.
                loader.limitStream(*budget / 4, longestGroupedLine(*budget));
                const memory_need::HeldKeys keys = heldKeysFor(m_options.comparison);
                loader.limitHolding(*budget, memory_need::scanBytesPerLine(keys),
                                    memory_need::scanBytesPerByte(keys));
            }
            if (!m_options.forCopy) {
                loader.dropFileBytes();  // only a copy of the file needs them
            }
            // Reading the file in place spares copying it; the text is checked before and
            // after it is listed, since another program may change the file meanwhile.
            loader.mapFile();
            runToEnd(loader);
            if (loader.state() == TextLoader::State::BeyondLimit) {
                TextLoader::StreamHeadBytes head = loader.takeStreamHead();
                if (head.bytes == nullptr && !head.rest->isStream()) {
                    // Read again from its start: a change made meanwhile is told by its size
                    // or time.
                    return spill(linesOfSource(*head.rest, m_options.recordEnd),
                                 spillPartitionsFor(fileSize, *budget), *budget, nullptr,
                                 head.rest.get());
                }
                StreamHead streamHead(std::move(head));
                return spill(linesOfSource(streamHead, m_options.recordEnd), kStreamPartitions,
                             *budget, nullptr, nullptr);
            }
            if (loader.state() == TextLoader::State::LineBeyondLimit) {
                return LinesDoNotFit{*budget, std::nullopt, std::nullopt};
            }
            if (loader.failure() == TextLoader::Failure::Changed) {
                return ChangedWhileRead{};
            }
            if (loader.state() == TextLoader::State::Failed) {
                return LoadFailed{loader.failure(), loader.systemReason(), loader.shortage()};
            }
        }
        // What the rest of the run may take: the budget less the text held, all it has come
        // to hold since counted as it goes.
        const std::uint64_t held = memory_need::loadedText(text.byteCount(), text.lineCount());
        const std::uint64_t left = budget && *budget > held ? *budget - held : 0;
        const MemoryProbe runMemory =
            budget ? budgetedMemory(left, m_memoryAvailable) : m_memoryAvailable;
        const auto spillHeld = [&] {
            return spill(linesOfText(text), spillPartitionsFor(text.byteCount(), left), *budget,
                         &text, nullptr, left);
        };
        if (budget && heldScanNeed(text, m_options.comparison) > *budget) {
            return spillHeld();
        }
        m_now = exact ? MemoryUse::ScanFile : MemoryUse::PrepareComparison;
        std::variant<ScanResults, SearchFailure> scanned =
            scanHeldText(text, m_options.comparison, runMemory, m_options.workers);
        if (const SearchFailure* failure = std::get_if<SearchFailure>(&scanned)) {
            // What does not fit beside the text in memory is worked through in scratch files.
            if (budget && forWantOfMemory(*failure)) {
                return spillHeld();
            }
            return *failure;
        }
        if (!text.intact()) {
            return ChangedWhileRead{};
        }
        return HeldRepeats{std::move(text), std::move(std::get<ScanResults>(scanned))};
    }

    // Works the lines through in scratch files, in `memory` bytes of `budget` (all of it unless
    // said). `held` is the text they come from, when it is held, and `reread` the file they
    // are read again from, when they are: either may have changed meanwhile.
    RepeatSearchOutcome spill(const LineFeed& feed, std::size_t partitionCount,
                              std::uint64_t budget, const LoadedText* held,
                              const ByteSource* reread, std::optional<std::uint64_t> memory = {}) {
        if (m_options.forCopy) {
            return TooLargeToCopy{budget};
        }
        SpillSettings settings =
            spillShares(budget, memory.value_or(budget), partitionCount, m_options.workers);
        settings.comparison = m_options.comparison;
        settings.recordEnd = m_options.recordEnd;
        settings.countGroups = m_options.countGroups;
        const SpillOutcome outcome =
            spilledScan(feed, partitionCount, settings, m_space, m_format, m_listing);
        if (outcome.inputError) {
            return ReadFailed{*outcome.inputError};
        }
        if (outcome.utf32) {
            return LoadFailed{
                .failure = TextLoader::Failure::Utf32, .systemReason = {}, .shortage = {}};
        }
        if (outcome.inputChanged) {
            return ChangedWhileRead{};
        }
        if (outcome.scratchError) {
            return ScratchFailed{*outcome.scratchError};
        }
        if (outcome.listingStopped) {
            return ListingStopped{};
        }
        if (outcome.budgetTooSmall) {
            const std::optional<std::uint64_t>& lineBytes = outcome.tooLongLineBytes;
            return LinesDoNotFit{
                budget, lineBytes,
                lineBytes ? std::optional(budgetForLine(*lineBytes)) : std::nullopt};
        }
        if ((reread != nullptr && reread->changedSinceOpened()) ||
            (held != nullptr && !held->intact())) {
            return ChangedWhileRead{};
        }
        return SpilledRepeats{outcome.entries};
    }

    const RepeatSearchOptions& m_options;
    const MemoryProbe& m_memoryAvailable;
    ScratchSpace& m_space;
    const GroupFormat& m_format;
    GroupListing& m_listing;
    MemoryUse m_now = MemoryUse::LoadFile;  // so that memory running out is told by its part
};

}  // namespace

RepeatSearchOutcome searchRepeats(std::unique_ptr<ByteSource> source,
                                  const RepeatSearchOptions& options,
                                  const MemoryProbe& memoryAvailable, ScratchSpace& space,
                                  const GroupFormat& format, GroupListing& listing) {
    return RepeatSearch(options, memoryAvailable, space, format, listing).run(std::move(source));
}

}  // namespace lintwin
