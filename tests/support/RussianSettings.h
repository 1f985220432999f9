#pragma once

// Fixed regional settings as on a Russian desktop, so that the date-time texts the tests expect
// do not depend on the machine: "05.03.2016 9:05:37" (day first, 24-hour clock, no leading zero
// in the hours).

#include "platform/RegionalSettings.h"

inline RegionalSettings RussianSettings() {
    RegionalSettings settings;
    settings.ShortDatePattern = QStringLiteral("dd/MM/yyyy");
    settings.DateSeparator = u'.';
    settings.TimeSeparator = u':';
    settings.TwentyFourHour = true;
    settings.LeadingZeroInHours = false;
    return settings;
}
