// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Build tool: draws the pictures' SVG files as PNG files, in two ways.
//   gedenkor_render_pictures pictures OUTDIR PICTURE.svg...
//       each picture at its own size, reduced to 16 fixed colours (and transparency), so
//       that the small pictures of the lists and buttons keep hard edges and flat colours
//       as the windows show them: OUTDIR/PICTURE.png
//   gedenkor_render_pictures icon ICON.svg OUTDIR NAME SIZE...
//       the program icon in full colour at the sizes of the hicolor theme, for the desktop:
//       OUTDIR/SIZExSIZE/apps/NAME.png
// The windows load the PNG files (faster than drawing SVG, and without Qt's SVG library).
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <limits>

namespace {

// The 16 colours every picture of the windows is drawn in: black, white, two greys, and red,
// green, blue, yellow, magenta and cyan each at full and at half strength.
const QRgb kPalette[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                           0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                           0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};

int fail(const char* what, const QString& name) {
    std::fprintf(stderr, "gedenkor_render_pictures: %s %s\n", qPrintable(name), what);
    return 1;
}

// Draws the SVG at the size; a null image when the renderer draws nothing (it then gives no
// error, just a transparent picture).
QImage draw(QSvgRenderer& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return image;
    return QImage();
}

// Every pixel becomes the nearest of the 16 colours, or transparent where it is less than
// half opaque.
QImage sixteenColours(const QImage& image) {
    QImage out(image.size(), QImage::Format_Indexed8);
    QVector<QRgb> table(kPalette, kPalette + 16);
    table << qRgba(0, 0, 0, 0);
    out.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            int best = 16;
            if (qAlpha(p) >= 128) {
                long nearest = std::numeric_limits<long>::max();
                for (int i = 0; i < 16; ++i) {
                    const long dr = qRed(p) - qRed(kPalette[i]), dg = qGreen(p) - qGreen(kPalette[i]),
                               db = qBlue(p) - qBlue(kPalette[i]);
                    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (d < nearest) nearest = d, best = i;
                }
            }
            out.setPixel(x, y, static_cast<uint>(best));
        }
    }
    return out;
}

int pictures(const QStringList& args) {
    const QDir out(args.at(2));
    if (!QDir().mkpath(out.path())) return fail("cannot be made", out.path());
    for (int i = 3; i < args.size(); ++i) {
        QSvgRenderer svg(args.at(i));
        const QSize size = svg.defaultSize();
        if (!svg.isValid() || size.isEmpty()) return fail("is not a readable SVG picture", args.at(i));
        const QImage image = draw(svg, size);
        if (image.isNull()) return fail("draws nothing", args.at(i));
        const QString file = out.filePath(QFileInfo(args.at(i)).completeBaseName() + QStringLiteral(".png"));
        if (!sixteenColours(image).save(file, "PNG")) return fail("cannot be written", file);
    }
    return 0;
}

int icon(const QStringList& args) {
    QSvgRenderer svg(args.at(2));
    if (!svg.isValid()) return fail("is not a readable SVG picture", args.at(2));
    for (int i = 5; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 1 || size > 1024) return fail("is no size from 1 to 1024", args.at(i));
        const QImage image = draw(svg, QSize(size, size));
        if (image.isNull()) return fail("draws nothing at that size", args.at(2));
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(3)).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, args.at(4));
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) return fail("cannot be written", file);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QStringLiteral("pictures")) return pictures(args);
    if (args.size() >= 6 && args.at(1) == QStringLiteral("icon")) return icon(args);
    std::fputs(
        "usage: gedenkor_render_pictures pictures OUTDIR PICTURE.svg...\n"
        "       gedenkor_render_pictures icon ICON.svg OUTDIR NAME SIZE...\n",
        stderr);
    return 2;
}
