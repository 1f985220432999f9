#include "platform/CodePageTable.h"

#include "platform/CodePage.h"

const CodePageTable& CodePageTable::Instance() {
    static const CodePageTable table;
    return table;
}

CodePageTable::CodePageTable() {
    for (int byte = 0; byte < 256; ++byte) {
        const QString one = CodePage::ToQString(std::string(1, static_cast<char>(byte)));
        characters[byte] = one.size() == 1 ? one.front().unicode() : char16_t{0xFFFD};
    }
}

QStringView CodePageTable::Decode(std::string_view bytes, std::u16string& buffer) const {
    buffer.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        buffer[i] = characters[static_cast<unsigned char>(bytes[i])];
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}
