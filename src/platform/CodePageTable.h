#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// Windows-1251 has one byte per character and no state, so a table of the 256 characters that
// CodePage gives for the single bytes reads any text exactly as CodePage::ToQString does, without
// setting up a converter per text. For rebuilding a table of a million rows.
class CodePageTable {
public:
    static const CodePageTable& Instance();

    // The characters of `bytes`, written into `buffer`; valid until `buffer` changes.
    QStringView Decode(std::string_view bytes, std::u16string& buffer) const;

private:
    CodePageTable();

    char16_t characters[256];
};
