#pragma once

// The integer and real fields of the ticket file: the text of one field to its value.

#include <cstdint>

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A field of 1 to 32 non-blank bytes: decimal, or hexadecimal after $, x, X, 0x or 0X, as a
// 32-bit pattern. Throws InvalidNumber() for any other text.
std::int32_t ParseInteger(const char* p, const char* end);
// A field of 1 to 64 non-blank bytes in decimal with an optional exponent. Throws
// InvalidNumber() for any other text and EOverflow for a value beyond the range of double.
double ParseReal(const char* begin, const char* end);
