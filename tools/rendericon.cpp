// Renders the program's SVG icon as PNG files for the icon theme:
// rendericon ICON.svg OUT_FOLDER SIZE... [FILE.ico] writes
// OUT_FOLDER/<size>x<size>/apps/zeltamora.png, and, when named, an ICO file holding every size, for
// Windows' program and shortcuts.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // no display is needed to draw
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QSvgRenderer icon(args.value(1));
    if (args.size() < 4 || !icon.isValid()) {
        std::fprintf(stderr, "usage: rendericon ICON.svg OUT_FOLDER SIZE...\n");
        return 1;
    }
    // An ICO file: a header, one directory entry per image, then the images as PNG.
    QByteArray directory, images;
    QStringList sizes = args.mid(3);
    const QString icoPath = sizes.last().endsWith(u".ico") ? sizes.takeLast() : QString();
    const auto le = [](QByteArray& into, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) into += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const QString& size : sizes) {
        const int pixels = size.toInt();
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.render(&painter);
        painter.end();
        const QString folder = QDir(args[2]).filePath(QStringLiteral("%1x%1/apps").arg(pixels));
        QDir().mkpath(folder);
        if (!image.save(QDir(folder).filePath(QStringLiteral("zeltamora.png")))) return 1;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        directory += static_cast<char>(pixels >= 256 ? 0 : pixels);  // 0 means 256
        directory += static_cast<char>(pixels >= 256 ? 0 : pixels);
        le(directory, 0, 2);   // no palette, reserved
        le(directory, 1, 2);   // planes
        le(directory, 32, 2);  // bits a pixel
        le(directory, static_cast<quint32>(png.size()), 4);
        le(directory, static_cast<quint32>(6 + 16 * sizes.size() + images.size()), 4);
        images += png;
    }
    QByteArray ico;
    le(ico, 0, 2);
    le(ico, 1, 2);  // an icon
    le(ico, static_cast<quint32>(sizes.size()), 2);
    if (icoPath.isEmpty()) return 0;
    QFile out(icoPath);
    return out.open(QIODevice::WriteOnly) && out.write(ico + directory + images) > 0 ? 0 : 1;
}
