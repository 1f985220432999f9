// The departure line of the ticket file as the program writes it: 15 significant digits, exact.

#include "format/DepartureText.h"

#include "format/DigitWords.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Fifteen significant digits (Digits in [10^14, 10^15)) and the decimal exponent of the first.
struct Rounded15 {
    std::uint64_t Digits;
    int Exponent;
};

constexpr std::uint64_t Lowest15 = 100'000'000'000'000;
constexpr std::uint64_t Beyond15 = 1'000'000'000'000'000;
// The largest double, 1.7976931348623157e308, to 15 digits rounded down.
constexpr std::uint64_t LargestDigits = 179'769'313'486'231;
constexpr int LargestExponent = 308;

// The exact value times 10^s fits 128 bits for s up to 22 (mantissa below 2^53, 10^22 below 2^74).
constexpr int MaxFastScale = 22;

constexpr auto PowersOfTen = [] {
    std::array<unsigned __int128, MaxFastScale + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// floor(n * log10(2)), or one less for some negative n: 78913 / 2^18 is log10(2) to six digits.
constexpr int Log10OfPowerOfTwo(int n) {
    return (n * 78913) >> 18;
}

// Exact rounding with integer arithmetic for 1e-8 <= a < 1e15, which holds every date of the
// calendar; returns false outside that range.
bool RoundFast(double a, Rounded15& out) {
    // a is mantissa / 2^shift exactly, 2^52 <= mantissa < 2^53.
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const auto biasedExponent = static_cast<int>(bits >> 52);
    if (biasedExponent == 0)
        return false; // subnormal
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int shift = 1075 - biasedExponent;
    if (shift <= 0 || shift >= 128)
        return false;
    // a lies in [2^(52-shift), 2^(53-shift)), so this is the decimal exponent of its first digit
    // or at most two below it; the digits tell which.
    int exponent = Log10OfPowerOfTwo(52 - shift);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int scale = 14 - exponent;
        if (scale < 0 || scale > MaxFastScale)
            return false;
        const unsigned __int128 scaled = mantissa * PowersOfTen[static_cast<std::size_t>(scale)];
        // Counted in halves of the last digit (below 2 * 10^17, since the first digit is at most
        // two places off): the lowest bit is the half that decides the rounding.
        const auto halves = static_cast<std::uint64_t>(scaled >> (shift - 1));
        const std::uint64_t digits = halves >> 1;
        if (digits >= Beyond15) {
            ++exponent;
            continue;
        }
        if (digits < Lowest15) {
            --exponent;
            continue;
        }
        // The 16th digit is 5 or more exactly when the rest is at least half a unit.
        out = {digits + (halves & 1), exponent};
        return true;
    }
    return false;
}

// Any finite a > 0: the full decimal expansion of a double has at most 767 significant digits, so
// this many digits are exact and the 16th decides.
Rounded15 RoundExact(double a) {
    char text[800];
    const auto result =
        std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 780);
    auto digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < 16; ++i)
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const bool up = text[16] >= '5';
    const char* e = std::find(text, result.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
    return {digits + (up ? 1 : 0), exponent};
}

void FormatNonFinite(double value, char* out) {
    const char* text = std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf";
    const std::size_t length = std::strlen(text);
    std::memset(out, ' ', DepartureTextLength);
    std::copy_n(text, length, out + DepartureTextLength - length);
}

// The digits of the values that RoundFast does not take: zero, the smallest and the largest.
Rounded15 RoundRest(double magnitude) {
    if (magnitude == 0)
        return {0, 0};
    Rounded15 r = RoundExact(magnitude);
    // The largest doubles (from 1.797693134862315e308 on) would round up to
    // 1.79769313486232E+0308, which is beyond the range of double and could not be read back:
    // they are written rounded down instead.
    if (r.Exponent == LargestExponent && r.Digits > LargestDigits)
        r.Digits = LargestDigits;
    return r;
}

// The smallest double, 4.94065645841247E-0324, has the lowest exponent written.
constexpr int LowestExponent = -324;

// For each exponent, the word that ends the line when stored two bytes before the E: two bytes
// that the digits overwrite, then E, the sign and four digits.
constexpr auto ExponentWords = [] {
    std::array<std::uint64_t, LargestExponent - LowestExponent + 1> words{};
    for (int exponent = LowestExponent; exponent <= LargestExponent; ++exponent) {
        const std::uint64_t sign = exponent < 0 ? std::uint64_t{'-'} : std::uint64_t{'+'};
        // At most three digits, so the last four of eight are the four written.
        const std::uint64_t digits =
            EightDigitsText(static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
        words[static_cast<std::size_t>(exponent - LowestExponent)] =
            std::uint64_t{'E'} << 16 | sign << 24 | (digits & 0xFFFF'FFFF'0000'0000ULL);
    }
    return words;
}();

// The line's 23 characters from the sign and the rounded digits, in three stores of whole words
// and one byte. The digits' upper part (a leading zero and seven digits) gives the first digit,
// the point goes in after it, then six digits; the seventh is the byte. The word that ends the
// line (E, the sign and the exponent's four digits) starts two bytes early, inside the lower
// eight digits, which are stored after it over those two bytes; it comes from ExponentWords.
void PutDigits(bool negative, Rounded15 r, char* out) {
    if (r.Digits == Beyond15) { // 9.99...95 carries into the next power of ten
        r.Digits = Lowest15;
        ++r.Exponent;
    }
    const std::uint64_t upper = EightDigitsText(static_cast<std::uint32_t>(r.Digits / 100'000'000));
    const std::uint64_t sign = negative ? std::uint64_t{'-'} : std::uint64_t{' '};
    StoreWord(out, sign | (upper & 0xFF00) | std::uint64_t{'.'} << 16 | (upper >> 16) << 24);
    out[8] = static_cast<char>(upper >> 56);
    StoreWord(out + 15, ExponentWords[static_cast<std::size_t>(r.Exponent - LowestExponent)]);
    StoreWord(out + 9, EightDigitsText(static_cast<std::uint32_t>(r.Digits % 100'000'000)));
}

} // namespace

void FormatDepartureTime(double value, char* out) {
    const double magnitude = std::fabs(value);
    Rounded15 r{0, 0};
    if (!RoundFast(magnitude, r)) {
        if (!std::isfinite(value)) {
            FormatNonFinite(value, out);
            return;
        }
        r = RoundRest(magnitude);
    }
    PutDigits(value < 0, r, out);
}

std::string DepartureTimeText(double value) {
    char text[DepartureTextLength];
    FormatDepartureTime(value, text);
    return std::string(text, DepartureTextLength);
}
