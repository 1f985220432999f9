#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The user's settings for writing a date and a time of day.
//
// ShortDatePattern uses Qt's letters (d, dd, ddd, dddd, M, MM, MMM, MMMM, yy, yyyy; text in single
// quotes is copied); a "/" in it stands for DateSeparator. The time of day is not written from a
// pattern but from the flags below.
struct RegionalSettings {
    QString ShortDatePattern = QStringLiteral("M/d/yy");
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString AmDesignator = QStringLiteral("am");
    QString PmDesignator = QStringLiteral("pm");
    bool TwentyFourHour = false;
    bool LeadingZeroInHours = false;
    bool DesignatorFirst = false;
    std::array<QString, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<QString, 12> LongMonthNames{"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    // Sunday first.
    std::array<QString, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<QString, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};

    bool operator==(const RegionalSettings&) const = default;
};

// The settings of a locale; what the locale does not say keeps the defaults above. The C locale
// says nothing.
RegionalSettings RegionalSettingsOf(const QLocale& locale);

// The user's settings now (LC_TIME, LC_ALL or LANG on Linux).
RegionalSettings SystemRegionalSettings();

// Writes date-time texts by one set of settings, the date pattern read once; for filling a table.
class DateTimeFormatter {
public:
    explicit DateTimeFormatter(RegionalSettings regional);

    // The text DateTimeText gives, written into `buffer`; valid until `buffer` changes.
    QStringView Format(double value, std::u16string& buffer) const;
    // Its two parts: the date of a day (days since 1899-12-30), and a time of day.
    QStringView FormatDay(long long day, std::u16string& buffer) const;
    QStringView FormatTime(int hour, int minute, int second, std::u16string& buffer) const;

    const RegionalSettings& Settings() const { return settings; }

private:
    enum class Field { Text, Day, DayName, Month, MonthName, Year };
    struct Piece {
        Field Kind = Field::Text;
        int Width = 0; // digits, or 3 for a short name and 4 for a long one
        std::u16string Text;
    };

    void AppendDate(std::u16string& out, int year, int month, int day) const;
    void AppendTime(std::u16string& out, int hour, int minute, int second) const;

    RegionalSettings settings;
    std::vector<Piece> pieces;
};

// Which departure times a formatter writes as one given text, told without writing each of them:
// the date is compared once per distinct day and the time once per distinct second. For a search
// over a million tickets.
class DateTimeTextMatch {
public:
    DateTimeTextMatch(const DateTimeFormatter& formatter, QStringView typed);

    bool Matches(double value);

private:
    // How the date of a day stands in the text: not at all, as the whole text, or followed by a
    // blank and a time, the time starting at timeAt or elsewhere.
    enum class DayText : unsigned char { Unknown, Other, Whole, Before, BeforeElsewhere };
    struct DaySlot {
        long long Day = 0;
        DayText Text = DayText::Unknown;
    };
    enum class SecondText : unsigned char { Unknown, Other, Same };

    DayText DayTextOf(long long day);
    // True when neither the day nor the days beside it show as the text's date.
    bool NothingNear(long long day);
    bool TimeMatches(int secondOfDay);

    const DateTimeFormatter& form;
    std::u16string text;
    // The days last seen, by day modulo its size: the tickets of a list of some years share
    // these few entries.
    std::vector<DaySlot> days;
    // The same for NothingNear: Other when nothing is near, Whole when something is.
    std::vector<DaySlot> near;
    std::vector<SecondText> seconds;
    std::size_t timeAt = 0;
    std::u16string buffer;
};

// The date by the short date pattern, then, unless the time of day is 00:00:00 (milliseconds do
// not count), a blank and the hour, minutes and seconds. Empty for a value that is no date of the
// years 1 to 9999.
QString DateTimeText(double value, const RegionalSettings& settings);
