// Renders the program's SVG icon as PNG files for the icon theme:
// rendericon ICON.svg OUT_FOLDER SIZE... writes OUT_FOLDER/<size>x<size>/apps/zeltamora.png.
#include <QDir>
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
    for (const QString& size : args.mid(3)) {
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
    }
    return 0;
}
