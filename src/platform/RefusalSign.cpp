#include "platform/RefusalSign.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolTip>

void SignRefusedInput(QLineEdit* field, const QString& explanation) {
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, explanation] {
        QApplication::beep();
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), explanation, field);
    });
}
