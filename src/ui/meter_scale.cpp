/*
 * Maps a 64-bit progress range onto an int range starting at 0, using one divisor for both the
 * maximum and the values.
 */
#include "ui/meter_scale.h"

#include <algorithm>
#include <limits>

namespace lintwin {

void MeterScale::setRange(std::uint64_t minimum, std::uint64_t maximum) {
    constexpr std::uint64_t kBarLimit = std::numeric_limits<int>::max();
    m_minimum = minimum;
    m_span = maximum > minimum ? maximum - minimum : 0;
    // The + 1 keeps the divisor above zero and the quotient within int: a span of 5000000000 gives
    // 3, so the bar ends at 1666666666.
    m_divisor = m_span / kBarLimit + 1;
    m_barMaximum = static_cast<int>(m_span / m_divisor);
}

int MeterScale::barValue(std::uint64_t value) const {
    // Comparing first keeps the unsigned subtraction from wrapping below the minimum.
    const std::uint64_t offset = value > m_minimum ? std::min(value - m_minimum, m_span) : 0;
    return static_cast<int>(offset / m_divisor);
}

}  // namespace lintwin
