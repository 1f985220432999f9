#include "platform/ToolkitStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace {

// The arrow as the style draws it for any control: painted, not read from a file.
QIcon DrawnArrow(const QStyle& style, QStyle::PrimitiveElement arrow, const QWidget* widget) {
    const int size = style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QStyleOption option;
    option.rect = picture.rect();
    option.palette = widget ? widget->palette() : QGuiApplication::palette();
    option.state = QStyle::State_Enabled;
    QPainter painter(&picture);
    style.drawPrimitive(arrow, &option, &painter, widget);
    painter.end();
    return QIcon(picture);
}

} // namespace

QIcon ToolkitStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // Qt 6.4 draws the built-in picture; Qt 6.8 reads even the style's standardPixmap() from its
    // icon files, so the arrow is drawn here on both.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return DrawnArrow(*baseStyle(), PE_IndicatorArrowRight, widget);
    if (standardIcon == SP_ToolBarVerticalExtensionButton)
        return DrawnArrow(*baseStyle(), PE_IndicatorArrowDown, widget);
    // Without an option the picture depends only on the writing direction and the icon theme.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const IconKey key{standardIcon, QGuiApplication::layoutDirection(), QIcon::themeName()};
    const auto found = readIcons.find(key);
    if (found != readIcons.end())
        return found->second;
    QIcon read = QProxyStyle::standardIcon(standardIcon, option, widget);
    readIcons.emplace(key, read);
    return read;
}
