/*
 * Stands in for the window in tests of the commands: one class takes in what they show, the other
 * answers what they ask of the platform. The display keeps the latest values and also a log of the
 * calls, so a test can check either the outcome or the order. The platform takes its answers and
 * faults from public fields that the test sets, and hands out in-memory writers and clipboard
 * rooms that report back to those fields. A saved file or a clipboard text appears there only once
 * it is committed or put. Slices are merely counted, so the test has to run them itself.
 */
#pragma once

#include "commands/window_display.h"
#include "commands/window_platform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lintwin::testing {

// Records what the commands showed, both as the current state and as the order of calls.
class FakeDisplay final : public WindowDisplay {
public:
    bool openEnabled = true;
    bool scanEnabled = false;
    std::string caption = "Quit";
    bool busyPointer = false;
    std::string status;
    // The meter starts full, with its value at the maximum of 100, so meterFull() is true before
    // any call.
    std::uint64_t meterMinimum = 0;
    std::uint64_t meterMaximum = 100;
    std::uint64_t meterValue = 100;
    std::size_t sourceLines = 0;
    std::size_t resultRows = 0;
    std::vector<std::string> calls;

    void setButtonEnabled(Button button, bool enabled) override {
        // The reference picked on the next line is the field that gets assigned; a button other
        // than Open counts as the scan button.
        const char* name = button == Button::Open ? "open" : "scan";
        (button == Button::Open ? openEnabled : scanEnabled) = enabled;
        calls.push_back(std::string(name) + (enabled ? " on" : " off"));
    }
    void setQuitCaption(std::string_view text) override {
        caption = text;
        calls.push_back("caption " + caption);
    }
    void setBusyPointer(bool busy) override {
        busyPointer = busy;
        calls.push_back(busy ? "pointer busy" : "pointer default");
    }
    void setStatusText(std::string_view text) override {
        status = text;
        calls.push_back("status " + status);
    }
    void setMeterRange(std::uint64_t minimum, std::uint64_t maximum) override {
        // The value is left alone, so until the next setMeterValue meterFull() weighs the old
        // value against the new range.
        meterMinimum = minimum;
        meterMaximum = maximum;
        calls.push_back("meter range");
    }
    void setMeterValue(std::uint64_t value) override {
        meterValue = value;
        calls.push_back("meter value");
    }
    void sourceLinesReset() override {
        sourceLines = 0;
        calls.push_back("source reset");
    }
    void sourceLinesAdded(std::size_t count) override {
        // Keeps the count of the latest call and does not add it to the one before.
        sourceLines = count;
        calls.push_back("source rows");
    }
    void resultsReset() override {
        resultRows = 0;
        calls.push_back("results reset");
    }
    void resultsAdded(std::size_t count) override {
        resultRows = count;
        calls.push_back("results rows");
    }

    // The second condition keeps an empty range, such as 0 to 0 with the value 0, from counting as
    // full.
    bool meterFull() const { return meterValue == meterMaximum && meterMaximum > meterMinimum; }
    std::vector<std::string> statusHistory() const {
        std::vector<std::string> texts;
        for (const std::string& call : calls) {
            if (call.starts_with("status ")) {
                // Skips the 7 characters of "status ", so "status Saving..." gives "Saving...". A
                // text shown twice in a row is listed twice.
                texts.push_back(call.substr(7));
            }
        }
        return texts;
    }
};

// Answers the file dialog from a queue and counts the slices the commands asked for.
class FakePlatform final : public WindowPlatform {
public:
    // Each dialog takes one answer from the front. An empty entry is a dialog closed without a
    // choice, and so is an empty queue.
    std::deque<std::optional<std::string>> dialogAnswers;
    int slicesRequested = 0;
    bool ended = false;
    // Not used up by a dialog, unlike the queue above: it holds until the test changes it.
    std::optional<std::string> saveAnswer;  // the save dialog's answer
    std::vector<std::string> proposedSavePaths;
    bool replaceAnswer = false;
    std::vector<std::string> replaceQuestions;
    // This and the two errors below are read at the moment of the call, so a test can set one in
    // the middle of a save. They have no effect on saves that go through `beginWriting`.
    std::optional<std::string> openError;           // set: writing cannot begin, for this reason
    std::optional<std::string> writeError;          // set: every write fails, for this reason
    std::optional<std::string> commitError;         // set: putting the file in place fails
    std::map<std::string, std::string> savedFiles;  // what was committed, by path
    // Counts failed writes as well.
    int writes = 0;
    // Set: saves go through it, as the real platform's do, in place of the record above.
    std::function<WholeFileStart(const std::string& path)> beginWriting;
    std::optional<std::string> clipboard;       // the text last put on it
    std::vector<std::uint64_t> clipboardRooms;  // the size of each text begun for it
    bool clipboardRoomRefused = false;          // set: no room can be had

private:
    class Writing final : public WholeFileWriting {
    public:
        Writing(FakePlatform& platform, std::string path)
            : m_platform(platform), m_path(std::move(path)) {}
        bool write(std::string_view bytes) override {
            ++m_platform.writes;
            // The bytes are kept even when the write is reported as failed, but they stay in this
            // object until a commit.
            m_bytes += bytes;
            return !m_platform.writeError;
        }
        std::optional<std::string> commit() override {
            if (m_platform.commitError) {
                // Leaves the record as it was, so an earlier save to the same path is still found
                // there.
                return m_platform.commitError;
            }
            m_platform.savedFiles[m_path] = m_bytes;
            return std::nullopt;
        }
        std::string error() const override { return m_platform.writeError.value_or(""); }

    private:
        FakePlatform& m_platform;
        std::string m_path;
        std::string m_bytes;
    };

    // Room with a guard after it, so that a text written past its size is caught.
    class ClipboardRoom final : public ClipboardText {
    public:
        // For a size of 5 the buffer has 12 bytes: five question marks, then the 7 of the guard. A
        // question mark left in the clipboard text points to room that was never filled.
        ClipboardRoom(FakePlatform& platform, std::uint64_t size)
            : m_platform(platform), m_size(size), m_bytes(size + kGuard.size(), '?') {
            m_bytes.replace(size, kGuard.size(), kGuard);
        }
        char* bytes() override { return m_bytes.data(); }
        void put() override {
            // Even a terminating zero written after the text would change the guard's first byte
            // and fail here.
            EXPECT_EQ(m_bytes.substr(m_size), kGuard) << "written past the room";
            m_platform.clipboard = m_bytes.substr(0, m_size);
        }

    private:
        static constexpr std::string_view kGuard = "<guard>";
        FakePlatform& m_platform;
        std::size_t m_size;
        std::string m_bytes;
    };

public:
    std::optional<std::string> chooseTextFile() override {
        if (dialogAnswers.empty()) {
            return std::nullopt;
        }
        // A copy, since pop_front destroys the entry that front() refers to.
        auto answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> chooseSaveFile(const std::string& proposedPath) override {
        proposedSavePaths.push_back(proposedPath);
        return saveAnswer;
    }
    bool confirmReplace(const std::string& path, bool isOpenFile) override {
        replaceQuestions.push_back(path + (isOpenFile ? " (open file)" : ""));
        return replaceAnswer;
    }
    bool sameFile(const std::string& first, const std::string& second) override {
        // Compares spelling only: "a.txt" and "./a.txt" count as two files here.
        return first == second;
    }
    WholeFileStart beginWholeFile(const std::string& path) override {
        // Comes first, so with a real writer in place nothing reaches `savedFiles` or `writes`.
        if (beginWriting) {
            return beginWriting(path);
        }
        if (openError) {
            // A refusal is a null writer with a reason; a start that succeeds has a writer and an
            // empty reason.
            return {nullptr, *openError};
        }
        return {std::make_unique<Writing>(*this, path), {}};
    }
    std::unique_ptr<ClipboardText> beginClipboardText(std::uint64_t size) override {
        // Recorded before the refusal, so a test can see what size was asked for even when no room
        // was given.
        clipboardRooms.push_back(size);
        if (clipboardRoomRefused) {
            return nullptr;
        }
        return std::make_unique<ClipboardRoom>(*this, size);
    }
    void requestSlice() override { ++slicesRequested; }
    void endProgram() override { ended = true; }
};

}  // namespace lintwin::testing
