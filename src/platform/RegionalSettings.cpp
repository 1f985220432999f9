#include "platform/RegionalSettings.h"

#include "datetime/DateTime.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace {

constexpr QChar Quote = u'\'';

bool IsPatternLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int RunLength(const QString& pattern, qsizetype at) {
    qsizetype end = at;
    while (end < pattern.size() && pattern[end] == pattern[at])
        ++end;
    return static_cast<int>(end - at);
}

// Index of the closing quote of the quoted text that opens at `at`, or the pattern's end.
qsizetype QuotedEnd(const QString& pattern, qsizetype at) {
    qsizetype end = at + 1;
    while (end < pattern.size()) {
        if (pattern[end] == Quote) {
            if (end + 1 < pattern.size() && pattern[end + 1] == Quote) {
                end += 2;
                continue;
            }
            return end;
        }
        ++end;
    }
    return end;
}

// The locale's short date pattern with its separator written as "/".
void ReadDatePattern(const QString& pattern, RegionalSettings& settings) {
    if (pattern.isEmpty())
        return;
    QChar separator;
    for (qsizetype i = 0; i < pattern.size() && separator.isNull(); ++i) {
        if (pattern[i] == Quote)
            i = QuotedEnd(pattern, i);
        else if (!IsPatternLetter(pattern[i]))
            separator = pattern[i];
    }
    if (separator.isNull()) {
        settings.ShortDatePattern = pattern;
        return;
    }
    QString converted;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == Quote) {
            const qsizetype end = QuotedEnd(pattern, i);
            converted += pattern.mid(i, end - i + 1);
            i = end;
        } else if (pattern[i] == separator) {
            converted += u'/';
        } else if (pattern[i] == u'/') {
            converted += QStringLiteral("'/'");
        } else {
            converted += pattern[i];
        }
    }
    settings.ShortDatePattern = converted;
    settings.DateSeparator = separator;
}

void ReadTimePattern(const QString& pattern, RegionalSettings& settings) {
    qsizetype hourAt = -1;
    qsizetype designatorAt = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == Quote) {
            i = QuotedEnd(pattern, i);
        } else if ((c == u'h' || c == u'H') && hourAt < 0) {
            hourAt = i;
        } else if ((c == u'a' || c == u'A') && designatorAt < 0) {
            designatorAt = i;
        }
    }
    if (hourAt < 0)
        return;
    const int hourLength = RunLength(pattern, hourAt);
    settings.LeadingZeroInHours = hourLength >= 2;
    settings.TwentyFourHour = designatorAt < 0 || pattern[hourAt] == u'H';
    settings.DesignatorFirst = designatorAt >= 0 && designatorAt < hourAt;
    const qsizetype after = hourAt + hourLength;
    if (after < pattern.size() && !IsPatternLetter(pattern[after]) && pattern[after] != Quote &&
        !pattern[after].isSpace())
        settings.TimeSeparator = pattern[after];
}

void ReadNames(const QLocale& locale, RegionalSettings& settings) {
    for (int month = 1; month <= 12; ++month) {
        const QString shortName = locale.monthName(month, QLocale::ShortFormat);
        const QString longName = locale.monthName(month, QLocale::LongFormat);
        if (!shortName.isEmpty())
            settings.ShortMonthNames[static_cast<std::size_t>(month - 1)] = shortName;
        if (!longName.isEmpty())
            settings.LongMonthNames[static_cast<std::size_t>(month - 1)] = longName;
    }
    // QLocale counts Monday as 1 and Sunday as 7; the names here start with Sunday.
    for (int day = 1; day <= 7; ++day) {
        const auto index = static_cast<std::size_t>(day % 7);
        const QString shortName = locale.dayName(day, QLocale::ShortFormat);
        const QString longName = locale.dayName(day, QLocale::LongFormat);
        if (!shortName.isEmpty())
            settings.ShortDayNames[index] = shortName;
        if (!longName.isEmpty())
            settings.LongDayNames[index] = longName;
    }
}

void AppendNumber(std::u16string& text, int value, int digits) {
    char16_t reversed[12];
    int length = 0;
    do {
        reversed[length++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length < digits)
        reversed[length++] = u'0';
    while (length > 0)
        text.push_back(reversed[--length]);
}

void AppendText(std::u16string& text, const QString& piece) {
    text.append(reinterpret_cast<const char16_t*>(piece.utf16()),
                static_cast<std::size_t>(piece.size()));
}

// 1899-12-30, day 0, was a Saturday; 0 is Sunday.
int DayOfWeek(int year, int month, int day) {
    const long long days = DaysFromDate(year, month, day);
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

} // namespace

RegionalSettings RegionalSettingsOf(const QLocale& locale) {
    RegionalSettings settings;
    if (locale.language() == QLocale::C)
        return settings;
    ReadDatePattern(locale.dateFormat(QLocale::ShortFormat), settings);
    ReadTimePattern(locale.timeFormat(QLocale::ShortFormat), settings);
    if (!locale.amText().isEmpty())
        settings.AmDesignator = locale.amText();
    if (!locale.pmText().isEmpty())
        settings.PmDesignator = locale.pmText();
    ReadNames(locale, settings);
    return settings;
}

RegionalSettings SystemRegionalSettings() {
    return RegionalSettingsOf(QLocale::system());
}

DateTimeFormatter::DateTimeFormatter(RegionalSettings regional)
    : settings(std::move(regional)) {
    const QString& pattern = settings.ShortDatePattern;
    auto literal = [this](char16_t c) {
        if (pieces.empty() || pieces.back().Kind != Field::Text)
            pieces.push_back({});
        pieces.back().Text.push_back(c);
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == Quote) {
            const qsizetype end = QuotedEnd(pattern, i);
            for (qsizetype k = i + 1; k < end; ++k) {
                literal(pattern[k].unicode());
                if (pattern[k] == Quote)
                    ++k; // a doubled quote writes one
            }
            i = end + 1;
            continue;
        }
        const int run = RunLength(pattern, i);
        if (c == u'd')
            pieces.push_back({run <= 2 ? Field::Day : Field::DayName, std::min(run, 4), {}});
        else if (c == u'M')
            pieces.push_back({run <= 2 ? Field::Month : Field::MonthName, std::min(run, 4), {}});
        else if (c == u'y')
            pieces.push_back({Field::Year, run <= 2 ? 2 : 4, {}});
        else
            for (int k = 0; k < run; ++k)
                literal(c == u'/' ? this->settings.DateSeparator.unicode() : c.unicode());
        i += run;
    }
}

void DateTimeFormatter::AppendDate(std::u16string& out, int year, int month, int day) const {
    for (const Piece& piece : pieces) {
        switch (piece.Kind) {
        case Field::Text:
            out += piece.Text;
            break;
        case Field::Day:
            AppendNumber(out, day, piece.Width);
            break;
        case Field::DayName: {
            const auto weekday = static_cast<std::size_t>(DayOfWeek(year, month, day));
            AppendText(out, piece.Width == 3 ? settings.ShortDayNames[weekday]
                                             : settings.LongDayNames[weekday]);
            break;
        }
        case Field::Month:
            AppendNumber(out, month, piece.Width);
            break;
        case Field::MonthName: {
            const auto index = static_cast<std::size_t>(month - 1);
            AppendText(out, piece.Width == 3 ? settings.ShortMonthNames[index]
                                             : settings.LongMonthNames[index]);
            break;
        }
        case Field::Year:
            AppendNumber(out, piece.Width == 2 ? year % 100 : year, piece.Width);
            break;
        }
    }
}

void DateTimeFormatter::AppendTime(std::u16string& out, int hour, int minute, int second) const {
    const QString* designator = nullptr;
    if (!settings.TwentyFourHour) {
        designator = hour < 12 ? &settings.AmDesignator : &settings.PmDesignator;
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    if (designator && settings.DesignatorFirst) {
        AppendText(out, *designator);
        out.push_back(u' ');
    }
    AppendNumber(out, hour, settings.LeadingZeroInHours ? 2 : 1);
    out.push_back(settings.TimeSeparator.unicode());
    AppendNumber(out, minute, 2);
    out.push_back(settings.TimeSeparator.unicode());
    AppendNumber(out, second, 2);
    if (designator && !settings.DesignatorFirst) {
        out.push_back(u' ');
        AppendText(out, *designator);
    }
}

QStringView DateTimeFormatter::Format(double value, std::u16string& buffer) const {
    buffer.clear();
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        return {};
    AppendDate(buffer, parts.Year, parts.Month, parts.Day);
    if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0) {
        buffer.push_back(u' ');
        AppendTime(buffer, parts.Hour, parts.Minute, parts.Second);
    }
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

QStringView DateTimeFormatter::FormatDay(long long day, std::u16string& buffer) const {
    buffer.clear();
    DateTimeParts parts;
    if (DecodeDateTime(static_cast<double>(day), parts))
        AppendDate(buffer, parts.Year, parts.Month, parts.Day);
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

QStringView DateTimeFormatter::FormatTime(int hour, int minute, int second,
                                          std::u16string& buffer) const {
    buffer.clear();
    AppendTime(buffer, hour, minute, second);
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

namespace {

constexpr long long MsPerDay = 86'400'000;
constexpr int SecondsPerDay = 86'400;
constexpr std::size_t DaySlots = 4096;

// The first and the last day that a date is written for; read at every ticket of a search.
const long long FirstDay = DaysFromDate(1, 1, 1);
const long long LastDay = DaysFromDate(9999, 12, 31);

// Whether a value lies where DecodeDateTime may give a date: within a day of the years 1 to 9999.
bool NearTheYears(double value) {
    return std::isfinite(value) && value >= static_cast<double>(FirstDay) - 1.0 &&
           value <= static_cast<double>(LastDay) + 1.0;
}

// The day and the millisecond of the day that DecodeDateTime takes a value to: the whole value
// rounded to milliseconds first, the day toward zero. False where it gives no date.
bool SplitDateTime(double value, long long& day, long long& msOfDay) {
    if (!NearTheYears(value))
        return false;
    const long long total = std::llround(value * static_cast<double>(MsPerDay));
    day = total / MsPerDay;
    msOfDay = (total < 0 ? -total : total) % MsPerDay;
    return day >= FirstDay && day <= LastDay;
}

} // namespace

DateTimeTextMatch::DateTimeTextMatch(const DateTimeFormatter& formatter, QStringView typed)
    : form(formatter)
    , text(typed.utf16(), typed.utf16() + typed.size())
    , days(DaySlots)
    , near(DaySlots) {}

DateTimeTextMatch::DayText DateTimeTextMatch::DayTextOf(long long day) {
    DaySlot& slot = days[static_cast<std::size_t>(day) % DaySlots];
    if (slot.Text != DayText::Unknown && slot.Day == day)
        return slot.Text;
    const QStringView date = form.FormatDay(day, buffer);
    const auto length = static_cast<std::size_t>(date.size());
    const std::u16string_view whole(text);
    DayText found = DayText::Other;
    if (whole == std::u16string_view(buffer)) {
        found = DayText::Whole;
    } else if (whole.size() > length + 1 && whole.substr(0, length) == buffer &&
               whole[length] == u' ') {
        // The time after the first such date is compared once per second; a date of another
        // length, as a pattern with names may give, is compared the slow way.
        if (seconds.empty()) {
            seconds.assign(SecondsPerDay, SecondText::Unknown);
            timeAt = length + 1;
        }
        found = timeAt == length + 1 ? DayText::Before : DayText::BeforeElsewhere;
    }
    slot = {day, found};
    return found;
}

bool DateTimeTextMatch::TimeMatches(int secondOfDay) {
    SecondText& known = seconds[static_cast<std::size_t>(secondOfDay)];
    if (known == SecondText::Unknown) {
        form.FormatTime(secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, buffer);
        known = std::u16string_view(text).substr(timeAt) == buffer ? SecondText::Same
                                                                   : SecondText::Other;
    }
    return known == SecondText::Same;
}

bool DateTimeTextMatch::NothingNear(long long day) {
    DaySlot& slot = near[static_cast<std::size_t>(day) % DaySlots];
    if (slot.Text == DayText::Unknown || slot.Day != day) {
        const bool nothing = DayTextOf(day - 1) == DayText::Other &&
                             DayTextOf(day) == DayText::Other &&
                             DayTextOf(day + 1) == DayText::Other;
        slot = {day, nothing ? DayText::Other : DayText::Whole};
    }
    return slot.Text == DayText::Other;
}

bool DateTimeTextMatch::Matches(double value) {
    // Rounding to milliseconds moves a value at most into the next day: a value whose whole part
    // and both neighbours show another date is told apart without rounding it.
    if (NearTheYears(value) && NothingNear(static_cast<long long>(value)))
        return false;
    long long day = 0;
    long long msOfDay = 0;
    if (!SplitDateTime(value, day, msOfDay))
        return text.empty();
    // Milliseconds are not shown: a time of day under a second shows the date alone.
    const int second = static_cast<int>(msOfDay / 1000);
    switch (DayTextOf(day)) {
    case DayText::Whole:
        return second == 0;
    case DayText::Before:
        return second != 0 && TimeMatches(second);
    case DayText::BeforeElsewhere:
        return second != 0 && form.Format(value, buffer) == QStringView(text);
    default:
        return false;
    }
}

QString DateTimeText(double value, const RegionalSettings& settings) {
    std::u16string buffer;
    return DateTimeFormatter(settings).Format(value, buffer).toString();
}
