#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures of the program's own resources, which are all PNG. Read as PNG by name: a picture read
// with its format to be found out (as QIcon::addFile does) first asks every image-format plugin
// whether it reads PNG, loading each of them and the SVG library with them.

QPixmap PngPicture(const QString& path);

// The picture at `path`, and where a screen shows at more than single scale the one at
// name@2x.png beside it.
QIcon PngIcon(const QString& path);
