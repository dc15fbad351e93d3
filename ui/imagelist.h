// A numbered set of pictures of one window, as the old image lists were: picture n is
// copied out by its number.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <vector>

class TImageList {
public:
    struct Entry {
        QString resource;
        QSize size;  // the picture's own size
    };
    explicit TImageList(std::vector<Entry> entries);

    int Count() const { return static_cast<int>(entries_.size()); }
    // A copy of picture n at its own size; a null picture for a number out of range.
    QPixmap Picture(int n) const;
    // Picture n drawn afresh at another size (sharp, for drawings that scale).
    QPixmap Picture(int n, QSize size) const;

private:
    std::vector<Entry> entries_;
    std::vector<QIcon> icons_;
};
