#include "platform/CompletingComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QValidator>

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

    // A name longer than the field would go on showing its end, where typing or choosing left
    // the cursor: the field shows its beginning once the focus has left (not for its own list).
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason)
            setCursorPosition(0);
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

// The toolkit's combo box looks the text up among the items when editing finishes (the focus
// leaves the list, Enter) and chooses the item it names; it does so only for a text the line
// edit reports as acceptable and that is not already the chosen item's name. Only that name is
// acceptable here, so the lookup never runs and a text that chooses no item keeps choosing none.
// Every text stays allowed while typing (Intermediate).
class CompletingComboBox::ChosenNameValidator : public QValidator {
public:
    explicit ChosenNameValidator(const CompletingComboBox* owner)
        : QValidator(const_cast<CompletingComboBox*>(owner))
        , combo(owner) {}

    State validate(QString& input, int&) const override {
        return input == combo->itemText(combo->currentIndex()) ? Acceptable : Intermediate;
    }

private:
    const CompletingComboBox* combo;
};

CompletingComboBox::CompletingComboBox(QWidget* parent)
    : QComboBox(parent)
    , editor(new LineEdit(this)) {
    setEditable(true);
    setLineEdit(editor);
    // Our own completion replaces the toolkit's inline completer, and typing adds no items.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    editor->setValidator(new ChosenNameValidator(this));
    connect(editor, &QLineEdit::textEdited, this, &CompletingComboBox::TextEdited);
}

void CompletingComboBox::SetItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    if (currentIndex() < 0)
        editor->clear();
    editor->setCursorPosition(0);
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

void CompletingComboBox::showPopup() {
    QAbstractItemView* list = view();
    const int scrollBar =
        count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(list->sizeHintForColumn(modelColumn()) + 2 * list->frameWidth() +
                          scrollBar);
    QComboBox::showPopup();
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
