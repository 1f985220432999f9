#include "platform/PngPicture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

QPixmap PngPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon PngIcon(const QString& path) {
    QIcon icon(PngPicture(path));
    // As QIcon::addFile does: the larger picture is read only when a screen shows at more than
    // the picture's scale; it would never be drawn otherwise.
    if (!qGuiApp || qGuiApp->devicePixelRatio() <= 1)
        return icon;
    QString doubled = path;
    doubled.insert(doubled.lastIndexOf(u'.'), QStringLiteral("@2x"));
    if (QFile::exists(doubled)) {
        QPixmap picture = PngPicture(doubled);
        picture.setDevicePixelRatio(2);
        icon.addPixmap(picture);
    }
    return icon;
}
