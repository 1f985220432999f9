#pragma once

// A widget as it paints itself, over a colour it never shows, so that a pixel it leaves unpainted
// tells.

#include <QImage>
#include <QWidget>

inline QImage Rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}
