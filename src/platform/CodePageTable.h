#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// The Windows-1251 code page as one fixed table, the same on every system: the bytes below 80
// are ASCII, and the 128 above have the characters listed in CodePageTable.cpp. Windows-1251 has
// one byte per character and no state, so the table reads any text without a converter; the
// toolkit's own converter would need ICU, which Qt for Windows lacks.
class CodePageTable {
public:
    static const CodePageTable& Instance();

    // The characters of `bytes`, written into `buffer`; valid until `buffer` changes.
    QStringView Decode(std::string_view bytes, std::u16string& buffer) const;
    // The byte of `c`, or false for a character the code page does not hold.
    bool Encode(char32_t c, char& byte) const;

private:
    CodePageTable();

    char16_t characters[256];
};
