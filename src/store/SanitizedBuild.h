#pragma once

// Whether this build runs under the address sanitizer.

// Address-sanitizer builds (gcc or clang) trade some speed-ups for checks they would hide.
#if defined(__SANITIZE_ADDRESS__)
#define TARVELO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELO_SANITIZED 1
#endif
#endif
#ifndef TARVELO_SANITIZED
#define TARVELO_SANITIZED 0
#endif

inline constexpr bool SanitizedBuild = TARVELO_SANITIZED;
