#pragma once

// Eight decimal digits at a time in one 64-bit word, for the ticket file's numbers: the first
// digit in the word's lowest byte, as eight bytes of text load on a little-endian machine.

#include <bit>
#include <cstdint>
#include <cstring>

// The number that eight digit values (bytes 0 to 9, the first digit lowest) stand for.
constexpr std::uint32_t CombineEightDigits(std::uint64_t digits) {
    // Every byte becomes ten times itself plus the byte above it, so bytes 0, 2, 4 and 6 hold
    // the two-digit numbers P0..P3 of digits 1-2, 3-4, 5-6 and 7-8 (at most 99: nothing carries).
    digits = digits * 10 + (digits >> 8);
    // Two multiplications place P0 * 10^6 + P2 * 100 and P1 * 10^4 + P3 in the upper half:
    // 0x000F4240'00000064 is 10^6 << 32 | 100, and 0x00002710'00000001 is 10^4 << 32 | 1. What
    // a product would put beyond bit 63 is not needed, and the lower halves stay below 10^4.
    constexpr std::uint64_t pairs = 0x0000'00FF'0000'00FFULL; // P0 and P2, or P1 and P3 shifted
    return static_cast<std::uint32_t>(((digits & pairs) * 0x000F'4240'0000'0064ULL +
                                       ((digits >> 16) & pairs) * 0x0000'2710'0000'0001ULL) >>
                                      32);
}

// The eight ASCII digits of a number below 10^8, leading zeros included, as the word whose bytes
// in memory order (little-endian) are the text.
constexpr std::uint64_t EightDigitsText(std::uint32_t value) {
    // Each step halves the lanes, dividing by a power of ten through a multiplication that is
    // exact in the lane's range: 10486 / 2^20 for the quotient by 100 of a number below 10^4,
    // 103 / 2^10 for the quotient by 10 of a number below 100. The quotient takes the lower
    // lane, since it holds the earlier digits.
    const std::uint64_t fours = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000'007F'0000'007FULL;
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F'000F'000F'000FULL;
    const std::uint64_t ones = tens | (twos - tens * 10) << 8;
    return ones + 0x3030'3030'3030'3030ULL;
}

// Stores `word` at `out` lowest byte first, as the words above are laid out, whatever the
// machine's byte order.
inline void StoreWord(char* out, std::uint64_t word) {
    if constexpr (std::endian::native != std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
}
