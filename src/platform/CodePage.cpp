#include "platform/CodePage.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr const char* CodePageName = "windows-1251";
constexpr char16_t EndOfFileMark = 0x1A;

// A fresh encoder each time: its error state is only reliable on a new object.
bool Encode(const QString& text, QByteArray& bytes) {
    QStringEncoder encoder(CodePageName);
    bytes = encoder.encode(text);
    return !encoder.hasError();
}

} // namespace

namespace CodePage {

QString ToQString(const std::string& bytes) {
    QStringDecoder decoder(CodePageName);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToBytes(const QString& text) {
    QByteArray bytes;
    Encode(text, bytes);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> ExactBytes(const QString& text) {
    QByteArray bytes;
    if (!Encode(text, bytes))
        return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool IsRepresentable(const QString& text) {
    QByteArray bytes;
    return Encode(text, bytes);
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
