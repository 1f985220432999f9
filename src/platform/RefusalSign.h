#pragma once

class QLineEdit;
class QString;
class QWidget;

// A keystroke or paste that `field` refuses (its validator or length limit) is not silent: the
// platform's beep sounds and `explanation` shows in a small sign level with the field, just
// outside its window, for a few seconds or until the field is left, typed in or hidden. Nothing
// modal opens and the field keeps its text. The sign covers none of the window's controls where
// the screen has room beside the window, and it never takes a click or a key wherever it stands:
// a click meant for the next field reaches that field.
void SignRefusedInput(QLineEdit* field, const QString& explanation);

// The sign of `field` while it shows, or null.
QWidget* ShownRefusalSign(const QLineEdit* field);
