#include "platform/PngPicture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

QPixmap PngPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon PngIcon(const QString& path) {
    QIcon icon(PngPicture(path));
    QString doubled = path;
    doubled.insert(doubled.lastIndexOf(u'.'), QStringLiteral("@2x"));
    if (QFile::exists(doubled)) {
        QPixmap picture = PngPicture(doubled);
        picture.setDevicePixelRatio(2);
        icon.addPixmap(picture);
    }
    return icon;
}
