#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QString>

#include <map>
#include <tuple>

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

private:
    // The style reads each of its pictures from its files at every size each time it is asked
    // (about 5 ms for one file dialog's buttons and list); one read serves the whole run.
    using IconKey = std::tuple<int, int, QString>;
    mutable std::map<IconKey, QIcon> readIcons;
};
