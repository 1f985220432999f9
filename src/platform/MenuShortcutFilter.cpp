#include "platform/MenuShortcutFilter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

MenuShortcutFilter::MenuShortcutFilter(QWidget* owner)
    : QObject(owner)
    , mainWindow(owner) {
    qApp->installEventFilter(this);
}

MenuShortcutFilter::~MenuShortcutFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool MenuShortcutFilter::IsMenuShortcut(const QKeyCombination& key) const {
    const QKeySequence pressed(key);
    const QList<QAction*> actions = mainWindow->findChildren<QAction*>();
    for (const QAction* action : actions) {
        if (action->isEnabled() && action->shortcutContext() == Qt::ApplicationShortcut &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

bool MenuShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !mainWindow || !mainWindow->isEnabled() ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    // Left unaccepted, the override lets the shortcut map fire the action.
    if (IsMenuShortcut(combination))
        return true;
    return QObject::eventFilter(watched, event);
}
