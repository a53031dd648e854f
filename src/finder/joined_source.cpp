#include "finder/joined_source.h"

#include "finder/byte_order_mark.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace lintwin {

JoinedSource::JoinedSource(std::vector<std::unique_ptr<ByteSource>> files, RecordEnd recordEnd,
                           JoinedFiles& joined)
    : m_files(std::move(files)), m_recordEnd(recordEnd), m_joined(joined) {}

ReadOutcome JoinedSource::readAt(std::uint64_t /*offset*/, std::span<char> buffer) const {
    if (buffer.empty()) {
        return {};
    }
    for (;;) {
        if (m_endOwed) {
            m_endOwed = false;
            buffer[0] = m_recordEnd == RecordEnd::Nul ? '\0' : '\n';
            passed(buffer.data(), 1);
            return {1, {}};
        }
        if (m_file == m_files.size()) {
            return {};
        }
        if (!m_started) {
            if (ReadOutcome started = startFile(); started.failed()) {
                return started;
            }
            continue;
        }
        if (m_headPassed < m_head.size()) {
            const std::size_t size = std::min(buffer.size(), m_head.size() - m_headPassed);
            std::memcpy(buffer.data(), m_head.data() + m_headPassed, size);
            m_headPassed += size;
            m_fileBytes += size;
            passed(buffer.data(), size);
            return {size, {}};
        }
        ReadOutcome read = m_files[m_file]->readAt(m_offset, buffer);
        if (read.failed()) {
            m_joined.troubled = m_file;
            return read;
        }
        if (read.bytesRead == 0) {
            if (ReadOutcome ended = endFile(); ended.failed()) {
                return ended;
            }
            continue;
        }
        m_offset += read.bytesRead;
        m_fileBytes += read.bytesRead;
        passed(buffer.data(), read.bytesRead);
        return read;
    }
}

bool JoinedSource::changedSinceOpened() const {
    for (std::size_t file = 0; file < m_files.size(); ++file) {
        if (m_files[file]->changedSinceOpened()) {
            m_joined.troubled = file;
            m_joined.refusal = JoinedFiles::Refusal::Changed;
            return true;
        }
    }
    return false;
}

ReadOutcome JoinedSource::startFile() const {
    m_joined.firstLines.push_back(m_lines);
    m_head.clear();
    m_headPassed = 0;
    m_offset = 0;
    m_fileBytes = 0;
    m_markBytes = 0;
    // Its first bytes tell how it is read: a short read may give fewer than a mark.
    std::array<char, kLongestByteOrderMark> first{};
    while (m_head.size() < first.size()) {
        const ReadOutcome read =
            m_files[m_file]->readAt(m_offset, std::span(first).first(first.size() - m_head.size()));
        if (read.failed()) {
            m_joined.troubled = m_file;
            return read;
        }
        if (read.bytesRead == 0) {
            break;
        }
        m_head.append(first.data(), read.bytesRead);
        m_offset += read.bytesRead;
    }
    switch (byteOrderMarkOf(m_head)) {
        case ByteOrderMark::None:
            break;
        case ByteOrderMark::Utf8:
            // The whole text's own mark is left for its reader to take off.
            if (m_passed == 0) {
                m_markBytes = kUtf8ByteOrderMarkSize;
            } else {
                m_head.erase(0, kUtf8ByteOrderMarkSize);
            }
            break;
        case ByteOrderMark::Utf16LittleEndian:
        case ByteOrderMark::Utf16BigEndian:
            return refuse(JoinedFiles::Refusal::Utf16);
        case ByteOrderMark::Utf32:
            return refuse(JoinedFiles::Refusal::Utf32);
    }
    m_started = true;
    return {};
}

ReadOutcome JoinedSource::endFile() const {
    const ByteSource& file = *m_files[m_file];
    // A file that ends elsewhere than its size said was cut short or grew as it was read.
    if (file.changedSinceOpened() || (!file.isStream() && m_offset != file.expectedSize())) {
        return refuse(JoinedFiles::Refusal::Changed);
    }
    const char end = m_recordEnd == RecordEnd::Nul ? '\0' : '\n';
    // A CR at the very end is given its LF too, so that it cannot pair with the next file's.
    m_endOwed = m_fileBytes > m_markBytes && m_last != end;
    ++m_file;
    m_started = false;
    return {};
}

void JoinedSource::passed(const char* bytes, std::size_t size) const {
    m_passed += size;
    const char* end = bytes + size;
    if (m_recordEnd == RecordEnd::Nul) {
        m_lines += static_cast<std::uint64_t>(std::count(bytes, end, '\0'));
    } else {
        // Every CR and every LF ends a line, but for the LF of a CR LF.
        std::uint64_t ends = static_cast<std::uint64_t>(std::count(bytes, end, '\n'));
        if (m_last == '\r' && bytes[0] == '\n') {
            --ends;
        }
        for (const char* cr = bytes;
             (cr = static_cast<const char*>(
                  std::memchr(cr, '\r', static_cast<std::size_t>(end - cr)))) != nullptr;
             ++cr) {
            ends += cr + 1 < end && cr[1] == '\n' ? 0 : 1;
        }
        m_lines += ends;
    }
    m_last = bytes[size - 1];
}

ReadOutcome JoinedSource::refuse(JoinedFiles::Refusal refusal) const {
    m_joined.troubled = m_file;
    m_joined.refusal = refusal;
    // A failed read needs a reason; the one a person reads is the caller's, from the refusal.
    return {0, "refused"};
}

}  // namespace lintwin
