#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lintwin {

// Stands in the decoded text for a final half code unit. No UTF-8 holds this byte, so a line
// that ends so is equal to no line that holds whole units.
inline constexpr char kHalfUnitMark = '\xFF';

// Turns UTF-16 that arrives in pieces of any size into UTF-8. A code unit or surrogate pair
// split between two pieces is completed by the next one. A surrogate without its partner is
// written in the three-byte form UTF-8 leaves out, so that lines broken in different ways stay
// different; a final half unit becomes kHalfUnitMark. What is written is for comparing: a
// reader is shown it through WellFormedUtf8.
class Utf16Decoder {
public:
    enum class ByteOrder { LittleEndian, BigEndian };

    explicit Utf16Decoder(ByteOrder order) : m_order(order) {}

    // The most UTF-8 that decoding `inputBytes` more bytes, or finishing, can give.
    static constexpr std::size_t maxOutput(std::size_t inputBytes) {
        return 3 * (inputBytes / 2 + 2);
    }

    // Decodes `input` to `out`, which must hold maxOutput(input.size()); returns the bytes
    // written.
    std::size_t decode(std::span<const char> input, char* out);

    // Ends the text: a lone leading surrogate left over is written as such, a half code unit
    // becomes kHalfUnitMark.
    std::size_t finish(char* out);

private:
    char* decodeUnit(char16_t unit, char* out);

    ByteOrder m_order;
    bool m_hasOddByte = false;
    unsigned char m_oddByte = 0;   // the first byte of a code unit still to be completed
    char16_t m_leadSurrogate = 0;  // 0 unless one waits for its trailing half
};

// How many bytes of the file, after its mark, the decoder read to write `decoded`, which
// starts and ends between the characters it wrote: two for each code unit, four for each
// surrogate pair, one for the half unit.
std::uint64_t utf16FileBytes(std::string_view decoded);

}  // namespace lintwin
