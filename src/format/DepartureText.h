#pragma once

// The departure line of the ticket file: writing it, and reading it back in the form the program
// writes (the general real field is read by ParseReal). The reading is inline, because every
// ticket of a file goes through it.

#include "format/DigitWords.h"
#include "format/NumberText.h"
#include "store/TicketUnit.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

// The 23 characters of a departure time in the ticket file (no line end): sign or blank, 15
// significant digits rounded half up on the 16th digit of the exact value, E, signed exponent of
// four digits. The largest values, which would round up beyond the range of double, are rounded
// down, so that every written value reads back.
constexpr int DepartureTextLength = 23;
// Writes exactly DepartureTextLength bytes to `out`.
void FormatDepartureTime(double value, char* out);
std::string DepartureTimeText(double value);

// Eight ASCII digits at p as a number; false when any of them is no digit.
inline bool EightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native != std::endian::little)
        word = __builtin_bswap64(word);
    if (((word & 0xF0F0'F0F0'F0F0'F0F0ULL) |
         (((word + 0x0606'0606'0606'0606ULL) & 0xF0F0'F0F0'F0F0'F0F0ULL) >> 4)) !=
        0x3333'3333'3333'3333ULL)
        return false;
    value = CombineEightDigits(word - 0x3030'3030'3030'3030ULL);
    return true;
}

// The DepartureTextLength characters at p in the form the program writes: blank or minus,
// d.dddddddddddddd, E, sign, four digits. Fifteen digits and a power of ten up to 22 are exact
// doubles, so one division or multiplication gives the nearest double.
inline bool WrittenDeparture(const char* p, double& value) {
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if ((p[0] != ' ' && p[0] != '-') || !IsDigit(p[1]) || p[2] != '.' || p[17] != 'E' ||
        (p[18] != '+' && p[18] != '-'))
        return false;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    if (!EightDigits(p + 3, high) || !EightDigits(p + 9, low))
        return false;
    int exponent = 0;
    for (int i = 19; i < DepartureTextLength; ++i) {
        if (!IsDigit(p[i]))
            return false;
        exponent = exponent * 10 + (p[i] - '0');
    }
    const int scale = (p[18] == '-' ? -exponent : exponent) - 14;
    if (scale < -22 || scale > 22)
        return false;
    const std::uint64_t digits = static_cast<std::uint64_t>(p[1] - '0') * 100'000'000'000'000 +
                                 high * 1'000'000 + low % 1'000'000;
    const double magnitude = scale < 0 ? static_cast<double>(digits) / Powers[-scale]
                                       : static_cast<double>(digits) * Powers[scale];
    value = p[0] == '-' ? -magnitude : magnitude;
    return true;
}
