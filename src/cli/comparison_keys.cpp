/*
 * Turns a text into a second one of the same number of lines, where line i is the comparison key
 * of line i. Workers make the keys block by block into reusable buffers, and the second callback
 * of the pool appends each finished buffer to the builder. Blocks must be appended in ascending
 * order, or the line numbers found in the keys would no longer fit the text.
 */
#include "comparison_keys.h"

#include "case_folder.h"
#include "loaded_text_builder.h"
#include "worker_pool.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

namespace {

constexpr std::size_t kBlockLines = 1 << 14;

// For "\t a b " the first kept index is 2 and the last is 4, so 3 bytes stay: "a b". A line of
// blanks alone gives an empty key and so equals an empty line.
std::string_view withoutOuterBlanks(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The keys of a block of lines, one after another, and where each ends.
struct KeyBlock {
    std::string bytes;
    std::vector<std::size_t> ends;
};

// Blanks are cut before folding, so that the folder sees only bytes that count. The last block may
// be short, hence the min with the line count.
void makeKeys(const LoadedText& text, Comparison comparison, std::size_t block, CaseFolder& folder,
              KeyBlock& keys) {
    keys.bytes.clear();
    keys.ends.clear();
    const std::size_t end = std::min(text.lineCount(), (block + 1) * kBlockLines);
    for (std::size_t i = block * kBlockLines; i < end; ++i) {
        std::string_view line = text.line(i);
        if (comparison.ignoreSpace) {
            line = withoutOuterBlanks(line);
        }
        if (comparison.ignoreCase) {
            folder.appendFolded(line, keys.bytes);
        } else {
            keys.bytes += line;
        }
        keys.ends.push_back(keys.bytes.size());
    }
}

}  // namespace

LoadedText comparisonKeys(const LoadedText& text, Comparison comparison) {
    LoadedTextBuilder keys(text.recordEnd());
    keys.reserve(text.byteCount() + text.lineCount(), text.lineCount());
    // Folding is most of the work, and each block of lines folds on its own.
    const std::size_t blockCount = (text.lineCount() + kBlockLines - 1) / kBlockLines;
    // Up to 49152 lines make at most 3 blocks and run on one worker; one line more makes 4 and
    // uses the default count.
    WorkerPool pool(blockCount < 4 ? 1 : WorkerPool::defaultWorkerCount());
    // Folders go by worker and buffers by slot, so no two running tasks share either.
    std::vector<CaseFolder> folders(pool.workerCount());
    std::vector<KeyBlock> blocks(pool.workerCount());
    pool.runInOrderedWaves(
        blockCount,
        [&](std::size_t block, std::size_t worker, std::size_t slot) {
            makeKeys(text, comparison, block, folders[worker], blocks[slot]);
        },
        [&](std::size_t, std::size_t slot) {
            // Each end is also the start of the next key; an empty key repeats the end before it.
            const KeyBlock& made = blocks[slot];
            std::size_t start = 0;
            for (const std::size_t end : made.ends) {
                keys.addLine(std::string_view(made.bytes).substr(start, end - start));
                start = end;
            }
            return true;
        });
    return keys.take();
}

}  // namespace lintwin
