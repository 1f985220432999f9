#include "platform/CodePage.h"

#include "platform/CodePageTable.h"

namespace {

constexpr char16_t EndOfFileMark = 0x1A;

// Writes the bytes of `text` into `bytes` when given; a character the code page cannot hold
// becomes one 1A byte, a character outside the 16-bit range (a surrogate pair) included.
// Returns whether every character had a byte.
bool Encode(const QString& text, std::string* bytes) {
    const CodePageTable& table = CodePageTable::Instance();
    bool all = true;
    if (bytes)
        bytes->reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char byte = static_cast<char>(EndOfFileMark);
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        if (c.isSurrogate() || !table.Encode(c.unicode(), byte))
            all = false;
        if (bytes)
            bytes->push_back(byte);
    }
    return all;
}

} // namespace

namespace CodePage {

QString ToQString(const std::string& bytes) {
    std::u16string buffer;
    return CodePageTable::Instance().Decode(bytes, buffer).toString();
}

std::string ToBytes(const QString& text) {
    std::string bytes;
    Encode(text, &bytes);
    return bytes;
}

std::optional<std::string> ExactBytes(const QString& text) {
    std::string bytes;
    if (!Encode(text, &bytes))
        return std::nullopt;
    return bytes;
}

bool IsRepresentable(const QString& text) {
    return Encode(text, nullptr);
}

bool IsOneLineText(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(EndOfFileMark))
            return false;
    }
    return IsRepresentable(text);
}

QString Trimmed(const QString& text) {
    const auto blank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace CodePage

QValidator::State OneLineTextValidator::validate(QString& input, int& /*pos*/) const {
    return CodePage::IsOneLineText(input) ? Acceptable : Invalid;
}
