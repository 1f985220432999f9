#pragma once

class QLineEdit;
class QString;

// A keystroke or paste that `field` refuses (its validator or length limit) is not silent: the
// platform's beep sounds and `explanation` shows as a tool tip next to the field. Nothing modal
// opens and the field keeps its text.
void SignRefusedInput(QLineEdit* field, const QString& explanation);
