/*
 * Counts how far a text has been read and shows it as one terminal line, rewritten in place. Reads
 * raise atomic counters as they return, and a separate thread turns these into text at each
 * interval, so that drawing does not hold the reads up. Ending the display joins that thread
 * before the line is erased, so no redraw can follow the erasure.
 */
#include "cli/terminal_progress.h"

#include "commands/status_texts.h"

#include <algorithm>

namespace lintwin {

namespace {

// Back to the line's start, and everything after the cursor cleared.
constexpr std::string_view kReturn = "\r";
constexpr std::string_view kClearToEnd = "\x1b[K";

void raiseTo(std::atomic<std::uint64_t>& value, std::uint64_t at) {
    std::uint64_t now = value.load(std::memory_order_relaxed);
    // Reads may return out of order, so the mark only rises: a failed exchange reloads `now`, and
    // the loop ends once another thread has got as far.
    while (now < at && !value.compare_exchange_weak(now, at, std::memory_order_relaxed)) {
    }
}

}  // namespace

std::string progressText(const ReadProgress& progress) {
    const std::uint64_t furthest = progress.furthest.load(std::memory_order_relaxed);
    if (progress.size == 0) {
        return "Read " + std::to_string(progress.lines.load(std::memory_order_relaxed)) + " lines";
    }
    // Held to the size, so that the share stays within 100%; 3 of 8 bytes give 300 / 8, shown as
    // 37%.
    const std::uint64_t read = std::min(furthest, progress.size);
    return "Read " + status::memorySize(read) + " of " + status::memorySize(progress.size) + " (" +
           std::to_string(read * 100 / progress.size) + "%)";
}

ReadOutcome CountedSource::readAt(std::uint64_t offset, std::span<char> buffer) const {
    ReadOutcome outcome = m_source->readAt(offset, buffer);
    if (outcome.bytesRead > 0) {
        raiseTo(m_progress.furthest, offset + outcome.bytesRead);
        if (m_progress.size == 0) {
            const char end = m_recordEnd == RecordEnd::Nul ? '\0' : '\n';
            m_progress.lines.fetch_add(
                static_cast<std::uint64_t>(
                    std::count(buffer.begin(), buffer.begin() + outcome.bytesRead, end)),
                std::memory_order_relaxed);
        }
    }
    return outcome;
}

TerminalProgress::TerminalProgress(const ReadProgress& progress, OutputStream& out,
                                   std::chrono::milliseconds delay,
                                   std::chrono::milliseconds interval)
    : m_progress(progress), m_out(out), m_delay(delay), m_interval(interval), m_thread([this] {
          redraw();
      }) {}

void TerminalProgress::end() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended) {
            return;
        }
        // Set under the mutex, or the wake could fall between the other thread's check and its
        // wait. The lock ends before the join, since that thread needs it to leave its wait.
        m_ended = true;
    }
    m_wake.notify_all();
    m_thread.join();
    if (m_drawn) {
        m_out.write(std::string(kReturn) + std::string(kClearToEnd));
    }
}

void TerminalProgress::redraw() {
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, m_delay, [this] { return m_ended; })) {
        return;
    }
    do {
        // A text read in place shows no reads: nothing is said rather than nothing read.
        if (m_progress.furthest.load(std::memory_order_relaxed) > 0) {
            m_out.write(std::string(kReturn) + progressText(m_progress) + std::string(kClearToEnd));
            m_drawn = true;
        }
    } while (!m_wake.wait_for(lock, m_interval, [this] { return m_ended; }));
}

}  // namespace lintwin
