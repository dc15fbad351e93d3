// The image list. SVG drawings are drawn with QSvgRenderer itself, so no image plugin is
// loaded for them.
#include "ui/imagelist.h"

#include <QPainter>
#include <QSvgRenderer>

TImageList::TImageList(std::vector<Entry> entries) : entries_(std::move(entries)) {}

QPixmap TImageList::Picture(int n) const {
    if (n < 0 || n >= Count()) return QPixmap();
    return Picture(n, entries_[static_cast<std::size_t>(n)].size);
}

QPixmap TImageList::Picture(int n, QSize size) const {
    if (n < 0 || n >= Count() || size.isEmpty()) return QPixmap();
    const auto key = std::make_pair(n, std::make_pair(size.width(), size.height()));
    const auto found = drawn_.find(key);
    if (found != drawn_.end()) return found->second;
    const QString& resource = entries_[static_cast<std::size_t>(n)].resource;
    QPixmap picture;
    if (resource.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(resource);
        if (svg.isValid()) {
            picture = QPixmap(size);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            svg.render(&painter);
        }
    } else {
        picture = QPixmap(resource);
        if (!picture.isNull() && picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    drawn_[key] = picture;
    return picture;
}
