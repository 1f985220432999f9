#pragma once

// Typing any text, Cyrillic too, into a widget with real key events: QTest::keyClicks refuses
// characters outside Latin-1.

#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
