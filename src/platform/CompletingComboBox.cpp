#include "platform/CompletingComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

// Tells the combo box what kind of edit the key in progress makes.
class CompletingComboBox::LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    Edit Current = Edit::Other;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Current = KindOf(*event);
        QLineEdit::keyPressEvent(event);
        Current = Edit::Other;
    }

private:
    static Edit KindOf(const QKeyEvent& event) {
        if (event.key() == Qt::Key_Backspace)
            return Edit::Erased;
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return Edit::Other;
        const QString text = event.text();
        return !text.isEmpty() && text.front().isPrint() ? Edit::Typed : Edit::Other;
    }
};

CompletingComboBox::CompletingComboBox(QWidget* parent)
    : QComboBox(parent)
    , editor(new LineEdit(this)) {
    setEditable(true);
    setLineEdit(editor);
    // Our own completion replaces the toolkit's inline completer, and typing adds no items.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    connect(editor, &QLineEdit::textEdited, this, &CompletingComboBox::TextEdited);
}

void CompletingComboBox::SetItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    if (currentIndex() < 0)
        editor->clear();
}

int CompletingComboBox::FirstItemBeginning(const QString& text) const {
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int CompletingComboBox::ItemNamed(const QString& text) const {
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CompletingComboBox::TextEdited(const QString& text) {
    switch (editor->Current) {
    case Edit::Erased:
        ChooseKeepingText(-1);
        return;
    case Edit::Other:
        ChooseKeepingText(ItemNamed(text));
        return;
    case Edit::Typed:
        break;
    }
    const int index = text.isEmpty() ? -1 : FirstItemBeginning(text);
    if (index < 0) {
        ChooseKeepingText(-1);
        return;
    }
    const QString item = itemText(index);
    setCurrentIndex(index);
    editor->setText(item);
    // The cursor stays after what was typed; the completed tail is selected.
    editor->setSelection(static_cast<int>(item.size()),
                         -static_cast<int>(item.size() - text.size()));
}

void CompletingComboBox::ChooseKeepingText(int index) {
    const QString text = editor->text();
    const int cursor = editor->cursorPosition();
    setCurrentIndex(index);
    if (editor->text() != text) {
        editor->setText(text);
        editor->setCursorPosition(cursor);
    }
}
