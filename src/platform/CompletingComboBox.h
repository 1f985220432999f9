#pragma once

#include <QComboBox>

// An editable drop-down list whose typing chooses an item. A typed character completes the text
// to the first item, in list order, that begins with it (letter case ignored), chooses that item
// and selects the completed tail, so that further typing replaces it. A text that begins no item
// leaves no item chosen (index -1), and so does Backspace, whatever the text then shows. Any
// other change of the text (Delete, paste, cut) chooses the item it names, case ignored, or none.
// Leaving the list or pressing Enter never chooses an item by its text; once left, it shows the
// beginning of its text. The drop-down part is as wide as the longest name.
class CompletingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CompletingComboBox(QWidget* parent = nullptr);

    // An index outside the list leaves no item chosen and the text empty. A long name shows its
    // beginning.
    void SetItemIndex(int index);
    int ItemIndex() const { return currentIndex(); }

    // The first item that begins with `text`, case ignored, or -1.
    int FirstItemBeginning(const QString& text) const;
    // The first item equal to `text`, case ignored, or -1.
    int ItemNamed(const QString& text) const;

    void showPopup() override;

private:
    enum class Edit { Other, Typed, Erased };
    class LineEdit;
    class ChosenNameValidator;

    void TextEdited(const QString& text);
    void ChooseKeepingText(int index);

    LineEdit* editor;
};
