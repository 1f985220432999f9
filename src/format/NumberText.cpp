// The integer and real fields of the ticket file, from their text to their value.

#include "format/NumberText.h"

#include "store/TicketUnit.h"
#include "system/FileErrors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Turns the text of one ticket file field into a 32-bit integer or a double, throwing when the
// text has the wrong form or the value is out of range. Integers go from sign to prefix to digits,
// gathered as an unsigned pattern that is negated last. Reals are first checked against the
// accepted grammar by hand, and only then converted by std::from_chars. Both entry points read the
// first byte unchecked, so a field must not be empty.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading zeros are free, since the value is limited and not the digit count. Checking after each
// digit keeps the 64-bit sum from wrapping.
bool ParseHex(const char* p, const char* end, std::uint32_t& pattern) {
    if (p == end)
        return false;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        const int digit = HexValue(*p);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFF'FFFF)
            return false;
    }
    pattern = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseDecimal(const char* p, const char* end, bool negative, std::uint32_t& pattern) {
    if (p == end)
        return false;
    // The negative side reaches one further: -2147483648 gives the pattern 80000000 hex, which
    // negation leaves unchanged.
    const std::uint64_t limit = negative ? 2'147'483'648ULL : 2'147'483'647ULL;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        if (!IsDigit(*p))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > limit)
            return false;
    }
    pattern = static_cast<std::uint32_t>(value);
    return true;
}

// Moves p past the prefix only when one is found. A lone 0 stays decimal, while 0x with nothing
// after it fails later in ParseHex.
bool HasHexPrefix(const char*& p, const char* end) {
    if (p != end && (*p == '$' || *p == 'x' || *p == 'X')) {
        ++p;
        return true;
    }
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        return true;
    }
    return false;
}

} // namespace

std::int32_t ParseInteger(const char* p, const char* end) {
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t pattern = 0;
    const bool ok =
        HasHexPrefix(p, end) ? ParseHex(p, end, pattern) : ParseDecimal(p, end, negative, pattern);
    if (!ok)
        throw InvalidNumber();
    // Hex is a 32-bit pattern, so $FFFFFFFF is -1 and -$FFFFFFFF is 1.
    return static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
}

namespace {

const char* SkipDigits(const char* p, const char* end) {
    while (p != end && IsDigit(*p))
        ++p;
    return p;
}

// Saturating, so that a huge exponent cannot overflow the magnitude estimate.
int ExponentValue(const char* p, const char* end) {
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int value = 0;
    for (; p != end; ++p)
        value = std::min(value * 10 + (*p - '0'), 1'000'000);
    return negative ? -value : value;
}

// Decimal exponent of the first non-zero digit of the digits [p, end) that may hold a point.
int LeadingMagnitude(const char* p, const char* end) {
    // Without a point this is the end, as if the point followed the last digit. So 123.4 gives 3 -
    // 1 = 2, and 0.005 gives -3.
    const char* point = std::find(p, end, '.');
    const char* first = p;
    while (first != end && (*first == '0' || *first == '.'))
        ++first;
    if (first < point)
        return static_cast<int>(point - first) - 1;
    return -static_cast<int>(first - point);
}

} // namespace

double ParseReal(const char* begin, const char* end) {
    const char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p++ == '-';
        if (p == end)
            throw InvalidNumber();
    }
    const char* mantissa = p;
    p = SkipDigits(p, end);
    bool anyDigit = p != mantissa;
    if (p != end && *p == '.') {
        const char* fraction = ++p;
        p = SkipDigits(p, end);
        anyDigit = anyDigit || p != fraction;
    }
    const char* mantissaEnd = p;
    int exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        const char* exponentText = ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        // Kept apart from exponentText, which includes the sign, so that E+ without digits is
        // refused.
        const char* digits = p;
        p = SkipDigits(p, end);
        if (p == digits)
            throw InvalidNumber();
        exponent = ExponentValue(exponentText, p);
    }
    // Also keeps out inf and nan, which from_chars would accept.
    if (p != end)
        throw InvalidNumber();
    // A lone point or a bare E5 counts as zero here; from_chars would reject it.
    if (!anyDigit)
        return negative ? -0.0 : 0.0;

    double value = 0;
    // from_chars takes a leading minus but no plus.
    const char* number = *begin == '+' ? begin + 1 : begin;
    const auto result = std::from_chars(number, end, value);
    // The same code reports both directions and leaves value unset, so the magnitude decides:
    // 1E400 gives 0 + 400, an overflow, and 0.001E-400 gives -403, a zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: too large is an error, too small is the nearest double, zero.
        if (LeadingMagnitude(mantissa, mantissaEnd) + exponent > 0)
            throw EOverflow();
        return negative ? -0.0 : 0.0;
    }
    if (result.ec != std::errc() || result.ptr != end)
        throw InvalidNumber();
    if (std::isinf(value))
        throw EOverflow();
    return value;
}
