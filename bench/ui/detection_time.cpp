/*
 * Times how long the encoding of a text takes to choose, in two ways. printDetectionTime() loads
 * the path to its end, then runs SourceDecoding on the loaded text and, after that,
 * chooseEncoding() directly on made-up Windows-1252 bytes. The second sample is made at least as
 * long as the first, so that the two figures compare. Loading and sample making stay outside the
 * timed work, and a file that does not open ends in a message without figures.
 */
#include "detection_time.h"

#include "finder/loaded_text.h"
#include "finder/slice_budget.h"
#include "finder/text_loader.h"
#include "platform/posix_file_access.h"
#include "platform/uchardet_detector.h"
#include "ui/encoding_choice.h"
#include "ui/source_decoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace lintwin::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 50;

struct Times {
    double medianMs = 0;
    double slowestMs = 0;
};

template <typename Work>
Times timeRuns(Work work) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point started = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    // Sorting gives both figures at once: with 50 runs the median is element 25, the upper of the
    // two middle ones, and the last is the slowest.
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// German text in Windows-1252, repeated to the size of a full sample.
std::string legacySample(std::size_t bytes) {
    // The literal is split after \xDF because the e that follows is a hex digit and would be read
    // as part of the escape.
    const std::string line =
        "\x84Gr\xFC\xDF"
        "e aus K\xF6ln\x93 \x96 f\xFCr 5 \x80 im Caf\xE9, w\xE4hrend die V\xF6gel singen.\n";
    std::string sample;
    while (sample.size() < bytes) {
        sample += line;
    }
    return sample;
}

}  // namespace

void printDetectionTime(const std::string& path) {
    PosixFileAccess files;
    OpenOutcome opened = files.open(path);
    if (opened.failed()) {
        std::printf("choosing the encoding: cannot open the file: %s\n", opened.error.c_str());
        return;
    }
    LoadedText text;
    TextLoader loader(std::move(opened.source), text);
    runToEnd(loader);

    const UchardetDetector detector;
    QString shownAs;
    const Times choosing = timeRuns([&] {
        SourceDecoding decoding(detector);
        decoding.update(text);
        shownAs = decoding.encodingName();
    });
    const std::string sample = textSample(text);
    std::printf(
        "choosing the encoding of %zu lines (%llu bytes) from a %zu-byte sample: median "
        "%.3f ms, slowest %.3f ms; shown as %s\n",
        text.lineCount(), static_cast<unsigned long long>(text.byteCount()), sample.size(),
        choosing.medianMs, choosing.slowestMs, qPrintable(shownAs));

    const std::string legacy = legacySample(sample.size());
    EncodingChoice chosen;
    const Times detecting = timeRuns([&] { chosen = chooseEncoding(legacy, detector); });
    std::printf(
        "choosing from a %zu-byte Windows-1252 sample: median %.3f ms, slowest %.3f ms; "
        "detected %s\n\n",
        legacy.size(), detecting.medianMs, detecting.slowestMs, chosen.name.c_str());
}

}  // namespace lintwin::bench
