#pragma once

#include "finder/loaded_text.h"
#include "finder/worker_pool.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

namespace lintwin {

// Makes a LoadedText from lines given one by one, such as the comparison keys of another
// text's lines, so that the scan can run on them as on a file.
class LoadedTextBuilder {
public:
    // Lines must not hold the terminator: LF for RecordEnd::LineBreak (nor CR), NUL for Nul.
    explicit LoadedTextBuilder(RecordEnd recordEnd);

    // Makes room for this much more, so that the text grows once.
    void reserve(std::uint64_t bytes, std::size_t lines);
    // Backs the room reserved with memory now, a piece on each of `pool`'s workers: fresh
    // memory faulted in by one thread as the lines are added costs several times as long.
    // Once `stop` is set the pieces left are not faulted in.
    void faultInRoom(WorkerPool& pool, const std::atomic<bool>* stop = nullptr);
    void addLine(std::string_view line);
    // Lines that follow each other in `ended`, each with its terminator; `ends` says where each
    // ends, terminator included. One copy for them all.
    void addEndedLines(std::string_view ended, std::span<const std::size_t> ends);
    // A line given in parts: each part is added to the line begun, endLine() ends it.
    void appendToLine(std::string_view part);
    void endLine();
    // The most the text held here takes while `bytes` more are added: both texts while it
    // grows, and its line table.
    std::uint64_t peakWhileAdding(std::uint64_t bytes) const;
    // Takes the lines added, leaving the builder empty.
    LoadedText take();

private:
    void grow(std::uint64_t bytes);
    std::uint64_t grownCapacity(std::uint64_t bytes) const;

    LoadedText m_text;
};

}  // namespace lintwin
