#pragma once

#include <cstdint>

namespace lintwin {

// The commands count progress in 64 bits, the meter widget in int. A range that fits is
// shown as it is; a wider one is divided down until it fits.
class MeterScale {
public:
    void setRange(std::uint64_t minimum, std::uint64_t maximum);

    // The meter's own range is 0 to barMaximum().
    int barMaximum() const { return m_barMaximum; }
    // `value` on the meter, held inside the range.
    int barValue(std::uint64_t value) const;

private:
    std::uint64_t m_minimum = 0;
    std::uint64_t m_span = 100;
    std::uint64_t m_divisor = 1;
    int m_barMaximum = 100;
};

}  // namespace lintwin
