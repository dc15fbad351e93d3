// Build tool: draws the pictures' SVG files as PNG files of their own sizes, which the
// windows load at start-up (faster than drawing SVG, and without Qt's SVG plugins).
// Usage: gedenkor_render_pictures OUTDIR PICTURE.svg... -> OUTDIR/PICTURE.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: gedenkor_render_pictures OUTDIR PICTURE.svg...\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.path())) return 1;
    for (int i = 2; i < args.size(); ++i) {
        QSvgRenderer svg(args.at(i));
        const QSize size = svg.defaultSize();
        if (!svg.isValid() || size.isEmpty()) {
            std::fprintf(stderr, "gedenkor_render_pictures: %s is not a readable SVG picture\n", qPrintable(args.at(i)));
            return 1;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        // A picture the renderer cannot draw comes out fully transparent without an error.
        bool drawn = false;
        for (int y = 0; y < size.height() && !drawn; ++y)
            for (int x = 0; x < size.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
        const QString file = out.filePath(QFileInfo(args.at(i)).completeBaseName() + QStringLiteral(".png"));
        if (!drawn) {
            std::fprintf(stderr, "gedenkor_render_pictures: %s draws nothing\n", qPrintable(args.at(i)));
            return 1;
        }
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "gedenkor_render_pictures: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
