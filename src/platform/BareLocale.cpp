#include "platform/BareLocale.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#endif

// The locale and the environment are changed here, before the program's first thread starts: no
// other thread can read them meanwhile.
// NOLINTBEGIN(concurrency-mt-unsafe)
void UseUtf8OnABareLocale() {
#ifndef Q_OS_WIN
    if (!std::setlocale(LC_ALL, ""))
        return;
    const char* codeset = nl_langinfo(CODESET);
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    const bool bare = ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0);
    if (!bare || std::strcmp(codeset, "UTF-8") == 0)
        return;
    // LC_ALL outranks LC_CTYPE; in the C locale the other categories are the same either way.
    const char* all = std::getenv("LC_ALL");
    setenv(all && *all ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");
#endif
}
// NOLINTEND(concurrency-mt-unsafe)
