#pragma once

#include "cli/output_stream.h"
#include "finder/byte_source.h"
#include "finder/record_end.h"
#include "finder/spill/group_listing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lintwin {

// How far a run has read its text: bytes of a known size, or lines of a stream.
struct ReadProgress {
    std::uint64_t size = 0;  // 0: not known
    std::atomic<std::uint64_t> furthest{0};
    std::atomic<std::uint64_t> lines{0};
};

// The line that tells it, without its redrawing.
std::string progressText(const ReadProgress& progress);

// A source that tells `progress` what is read of it, and passes all else through.
class CountedSource final : public ByteSource {
public:
    CountedSource(std::unique_ptr<ByteSource> source, RecordEnd recordEnd, ReadProgress& progress)
        : m_source(std::move(source)), m_recordEnd(recordEnd), m_progress(progress) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override;
    std::uint64_t expectedSize() const override { return m_source->expectedSize(); }
    bool isStream() const override { return m_source->isStream(); }
    std::unique_ptr<MappedBytes> map() const override { return m_source->map(); }
    bool changedSinceOpened() const override { return m_source->changedSinceOpened(); }

private:
    std::unique_ptr<ByteSource> m_source;
    const RecordEnd m_recordEnd;
    ReadProgress& m_progress;
};

// Shows `progress` on a terminal once a run has taken `delay`, redrawn in place every
// `interval` on a thread of its own, and erased when ended. Nothing else may write to `out`
// meanwhile.
class TerminalProgress {
public:
    TerminalProgress(const ReadProgress& progress, OutputStream& out,
                     std::chrono::milliseconds delay = std::chrono::seconds(1),
                     std::chrono::milliseconds interval = std::chrono::milliseconds(250));
    ~TerminalProgress() { end(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Stops the redrawing and erases the line, if one was drawn. Called again, does nothing.
    void end();

private:
    void redraw();

    const ReadProgress& m_progress;
    OutputStream& m_out;
    const std::chrono::milliseconds m_delay;
    const std::chrono::milliseconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ended = false;
    bool m_drawn = false;
    std::thread m_thread;
};

// A listing whose printing ends the progress first: the groups may go to the same terminal.
class ListingAfterProgress final : public GroupListing {
public:
    ListingAfterProgress(GroupListing& listing, TerminalProgress* progress)
        : m_listing(listing), m_progress(progress) {}

    bool start(bool decodedFromUtf16) override {
        if (m_progress != nullptr) {
            m_progress->end();
        }
        return m_listing.start(decodedFromUtf16);
    }
    bool finish() override { return m_listing.finish(); }
    bool begin(std::uint64_t firstLine) override { return m_listing.begin(firstLine); }
    bool add(std::string_view printed) override { return m_listing.add(printed); }
    bool end(std::uint64_t entries) override { return m_listing.end(entries); }

private:
    GroupListing& m_listing;
    TerminalProgress* m_progress;
};

}  // namespace lintwin
