#pragma once

#include <QProxyStyle>

// The toolkit's style, with the arrow of a menu or tool bar's extension button drawn as the style
// draws its arrows. The style's own icon for it is a set of files whose format is found
// out as they are read, which loads every image-format plugin (and the SVG library with them)
// while the first menu bar is made: at start-up, for one arrow that is rarely shown.
class ToolkitStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
