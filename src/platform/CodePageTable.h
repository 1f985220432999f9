#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// The Windows-1251 code page as one fixed table, the same on every system: the bytes below 80
// are ASCII, and the 128 above have the characters listed in CodePageTable.cpp. Windows-1251 has
// one byte per character and no state, so the table reads any text without a converter; the
// toolkit's own converter would need ICU, which Qt for Windows lacks. Every look-up is one index
// into a table, both ways, so that a conversion of a million tickets costs about its bytes.
class CodePageTable {
public:
    static const CodePageTable& Instance();

    // The characters of `bytes`, written into `buffer`; valid until `buffer` changes.
    QStringView Decode(std::string_view bytes, std::u16string& buffer) const;
    // The byte of `c`, or false for a character the code page does not hold.
    bool Encode(char32_t c, char& byte) const;

    // The UTF-8 of `bytes`, appended to `utf8`.
    void AppendUtf8(std::string_view bytes, std::string& utf8) const;
    // The bytes of the UTF-8 text `utf8`, appended to `bytes`; false, with `bytes` in part
    // written, for a text that is not UTF-8 or holds a character the code page does not.
    bool AppendFromUtf8(std::string_view utf8, std::string& bytes) const;

private:
    CodePageTable();

    char16_t characters[256];
    // The byte of each 16-bit character from 80 up; 0 for none (no such character is byte 0).
    unsigned char bytesOf[0x10000];
    // The UTF-8 of each byte's character, and its length.
    char utf8Of[256][3];
    unsigned char utf8Length[256];
};
