#pragma once

// Date-time values and the regional settings the tests show them with.

#include "datetime/DateTime.h"

// The date-time value of a calendar date and time of day.
inline double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int millisecond = 0) {
    return EncodeDateTime({year, month, day, hour, minute, second, millisecond});
}
