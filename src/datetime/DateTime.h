#pragma once

// A date-time value counts days since 1899-12-30 00:00; its fraction is the time of day
// (0.5 = noon). For a negative value the whole part, toward zero, is the day and the absolute
// value of the fraction is the time of day (-1.25 = 1899-12-29 06:00). Every conversion between
// this value and a calendar date and time lives here and is exact to the millisecond.

struct DateTimeParts {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// Day count of a calendar date (Gregorian, proleptic); 1899-12-30 is day 0. A day beyond the
// end of its month counts on into the following months; the month must be 1 to 12.
long long DaysFromDate(int year, int month, int day);

// The value of a date and time of day; the time's parts are not range-checked.
double EncodeDateTime(const DateTimeParts& parts);

// Splits a value into date and time of day, rounded to the millisecond. Returns false, and leaves
// `parts` alone, for a value that is not finite or lies outside the years 1 to 9999.
bool DecodeDateTime(double value, DateTimeParts& parts);

// The same date with another time of day: the whole day of `value` and the time of day of
// `timeOf`, keeping the sign rule for days before 1899-12-30.
double ReplaceDate(double timeOf, long long day);

// The current local date and time, to the millisecond.
double NowDateTime();
