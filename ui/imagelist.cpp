// The image list.
#include "ui/imagelist.h"

TImageList::TImageList(std::vector<Entry> entries) : entries_(std::move(entries)) {
    for (const Entry& e : entries_) icons_.emplace_back(e.resource);
}

QPixmap TImageList::Picture(int n) const {
    if (n < 0 || n >= Count()) return QPixmap();
    return Picture(n, entries_[static_cast<std::size_t>(n)].size);
}

QPixmap TImageList::Picture(int n, QSize size) const {
    if (n < 0 || n >= Count()) return QPixmap();
    return icons_[static_cast<std::size_t>(n)].pixmap(size);
}
