#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Lets the main window's menu shortcuts win over the focused control in every window of the
// program. A text box claims keys such as Del, Home or Left through ShortcutOverride, which would
// keep an application-wide shortcut from firing; this filter swallows that claim when the key is
// the shortcut of an enabled action of the main window, the main window is enabled, and no modal
// window or popup menu is open. The actions themselves use Qt::ApplicationShortcut.
class MenuShortcutFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application object; `owner`, the main window, owns the actions.
    explicit MenuShortcutFilter(QWidget* owner);
    ~MenuShortcutFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsMenuShortcut(const QKeyCombination& key) const;

    QPointer<QWidget> mainWindow;
};
