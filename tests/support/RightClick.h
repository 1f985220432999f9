#pragma once

// A right click as the platform delivers it: through the widget's window, so that the toolkit
// sends the press and then makes the context menu event itself. A widget's own mouse events
// (QTest's QWidget overloads) bring no context menu.

#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// `inMenu` runs on the menu the click opens, if one opens; the menu is closed after it unless it
// closed itself (by a triggered item).
inline void RightClick(QWidget* widget, QPoint where,
                       const std::function<void(QMenu&)>& inMenu = {}) {
    // Ends with this function, so that no answer waits for a later test's menu.
    QObject answering;
    QTimer::singleShot(0, &answering, [&inMenu] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (inMenu)
            inMenu(*menu);
        if (menu->isVisible())
            menu->close();
    });
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, widget->mapTo(window, where));
}

// The item of `menu` with this text, or null.
inline QAction* MenuItem(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
