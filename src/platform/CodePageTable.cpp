#include "platform/CodePageTable.h"

#include <algorithm>
#include <array>

namespace {

// The characters of the bytes 80 to FF. Byte 98 is undefined in the code page: it reads as the
// replacement character, which writes back as 98, so a file that holds one saves unchanged.
constexpr std::array<char16_t, 128> Upper{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0: А to Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0: а to я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

constexpr unsigned char ContinuationMask = 0xC0;
constexpr unsigned char Continuation = 0x80;

bool IsContinuation(unsigned char byte) {
    return (byte & ContinuationMask) == Continuation;
}

// The character that starts at `at` in `utf8` and its length, or length 0 for one that is not
// UTF-8: a stray or missing continuation, an overlong form, a surrogate. A character beyond
// 16 bits is given as FFFF, which the code page does not hold either.
char32_t NextCharacter(std::string_view utf8, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
    const std::size_t left = utf8.size() - at;
    const unsigned char lead = byte(0);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(byte(1))) {
        length = 2;
        return (char32_t{lead & 0x1Fu} << 6) | (byte(1) & 0x3Fu);
    }
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsContinuation(byte(1)) &&
        IsContinuation(byte(2))) {
        const char32_t c =
            (char32_t{lead & 0x0Fu} << 12) | (char32_t{byte(1) & 0x3Fu} << 6) | (byte(2) & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        length = 3;
        return c;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && IsContinuation(byte(1)) &&
        IsContinuation(byte(2)) && IsContinuation(byte(3))) {
        length = 4;
        return 0xFFFF;
    }
    return 0;
}

} // namespace

const CodePageTable& CodePageTable::Instance() {
    static const CodePageTable table;
    return table;
}

CodePageTable::CodePageTable()
    : bytesOf{} {
    for (int byte = 0; byte < 0x80; ++byte)
        characters[byte] = static_cast<char16_t>(byte);
    std::copy(Upper.begin(), Upper.end(), characters + 0x80);
    for (int byte = 0x80; byte < 0x100; ++byte)
        bytesOf[characters[byte]] = static_cast<unsigned char>(byte);
    for (int byte = 0; byte < 0x100; ++byte) {
        const char16_t c = characters[byte];
        char* out = utf8Of[byte];
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            utf8Length[byte] = 1;
        } else if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            utf8Length[byte] = 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            utf8Length[byte] = 3;
        }
    }
}

bool CodePageTable::Encode(char32_t c, char& byte) const {
    if (c < 0x80) {
        byte = static_cast<char>(c);
        return true;
    }
    if (c > 0xFFFF || bytesOf[c] == 0)
        return false;
    byte = static_cast<char>(bytesOf[c]);
    return true;
}

QStringView CodePageTable::Decode(std::string_view bytes, std::u16string& buffer) const {
    buffer.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        buffer[i] = characters[static_cast<unsigned char>(bytes[i])];
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

void CodePageTable::AppendUtf8(std::string_view bytes, std::string& utf8) const {
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        utf8.append(utf8Of[byte], utf8Length[byte]);
    }
}

bool CodePageTable::AppendFromUtf8(std::string_view utf8, std::string& bytes) const {
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        char byte = 0;
        if (!Encode(NextCharacter(utf8, at, length), byte) || length == 0)
            return false;
        bytes.push_back(byte);
    }
    return true;
}
