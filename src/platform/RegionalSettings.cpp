#include "platform/RegionalSettings.h"

#include "store/DateTime.h"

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

void AppendNumber(QString& text, int value, int digits) {
    char16_t buffer[12];
    int length = 0;
    do {
        buffer[length++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length < digits)
        buffer[length++] = u'0';
    while (length > 0)
        text += QChar(buffer[--length]);
}

// 1899-12-30, day 0, was a Saturday; 0 is Sunday.
int DayOfWeek(const DateTimeParts& parts) {
    const long long day = DaysFromDate(parts.Year, parts.Month, parts.Day);
    return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

void AppendDate(QString& text, const DateTimeParts& parts, const RegionalSettings& settings) {
    const QString& pattern = settings.ShortDatePattern;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == Quote) {
            const qsizetype end = QuotedEnd(pattern, i);
            for (qsizetype k = i + 1; k < end; ++k) {
                text += pattern[k];
                if (pattern[k] == Quote)
                    ++k; // a doubled quote writes one
            }
            i = end + 1;
            continue;
        }
        const int run = RunLength(pattern, i);
        if (c == u'd') {
            if (run <= 2)
                AppendNumber(text, parts.Day, run);
            else
                text +=
                    (run == 3 ? settings.ShortDayNames
                              : settings.LongDayNames)[static_cast<std::size_t>(DayOfWeek(parts))];
        } else if (c == u'M') {
            const auto month = static_cast<std::size_t>(parts.Month - 1);
            if (run <= 2)
                AppendNumber(text, parts.Month, run);
            else
                text += (run == 3 ? settings.ShortMonthNames : settings.LongMonthNames)[month];
        } else if (c == u'y') {
            if (run <= 2)
                AppendNumber(text, parts.Year % 100, 2);
            else
                AppendNumber(text, parts.Year, 4);
        } else {
            for (int k = 0; k < run; ++k)
                text += c == u'/' ? settings.DateSeparator : c;
        }
        i += run;
    }
}

void AppendTime(QString& text, const DateTimeParts& parts, const RegionalSettings& settings) {
    int hour = parts.Hour;
    const QString* designator = nullptr;
    if (!settings.TwentyFourHour) {
        designator = hour < 12 ? &settings.AmDesignator : &settings.PmDesignator;
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    if (designator && settings.DesignatorFirst) {
        text += *designator;
        text += u' ';
    }
    AppendNumber(text, hour, settings.LeadingZeroInHours ? 2 : 1);
    text += settings.TimeSeparator;
    AppendNumber(text, parts.Minute, 2);
    text += settings.TimeSeparator;
    AppendNumber(text, parts.Second, 2);
    if (designator && !settings.DesignatorFirst) {
        text += u' ';
        text += *designator;
    }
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

QString DateTimeText(double value, const RegionalSettings& settings) {
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        return {};
    QString text;
    text.reserve(settings.ShortDatePattern.size() + 24);
    AppendDate(text, parts, settings);
    if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0) {
        text += u' ';
        AppendTime(text, parts, settings);
    }
    return text;
}
