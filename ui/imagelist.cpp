// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The image list: the pictures are the 16-colour PNG files made at build time; another size
// is scaled pixel by pixel, so that the picture keeps its colours.
#include "ui/imagelist.h"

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
    QPixmap picture(entries_[static_cast<std::size_t>(n)].resource);
    if (!picture.isNull() && picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    drawn_[key] = picture;
    return picture;
}
