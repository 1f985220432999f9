#pragma once

#include <QString>
#include <QValidator>

#include <optional>
#include <string>

// The store keeps every text as Windows-1251 bytes; the windows convert at their edge, here.
namespace CodePage {

QString ToQString(const std::string& bytes);
// A character the code page cannot hold becomes byte 1A; check with IsRepresentable() first.
std::string ToBytes(const QString& text);

// The bytes of a text, or none when a character has no byte in the code page.
std::optional<std::string> ExactBytes(const QString& text);

// True when every character has a byte in the code page.
bool IsRepresentable(const QString& text);
// True for a text that a one-line field of a ticket may hold: representable, and free of line
// breaks (they would split the ticket file's record) and of the 1A byte (it ends the file).
bool IsOneLineText(const QString& text);

// Without its leading and trailing characters of code 32 or less (the space and the control
// characters); they are the same bytes in the code page. The no-break space counts as text.
QString Trimmed(const QString& text);

} // namespace CodePage

// Keeps a line edit to one-line text of the code page, whether typed or pasted. setText()
// bypasses a validator: whoever commits the text checks CodePage::IsOneLineText() again.
class OneLineTextValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
