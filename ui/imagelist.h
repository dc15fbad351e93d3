// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A numbered set of pictures of one window: each picture is copied out by its number, at
// its own size or at another one.
#pragma once

#include <QPixmap>
#include <QString>
#include <map>
#include <utility>
#include <vector>

class TImageList {
public:
    struct Entry {
        QString resource;  // a bitmap
        QSize size;        // the picture's own size
    };
    explicit TImageList(std::vector<Entry> entries);

    int Count() const { return static_cast<int>(entries_.size()); }
    // A copy of picture n at its own size; a null picture for a number out of range.
    QPixmap Picture(int n) const;
    // Picture n at another size.
    QPixmap Picture(int n, QSize size) const;

private:
    std::vector<Entry> entries_;
    // Drawn at the first request, not when the window is made at start-up.
    mutable std::map<std::pair<int, std::pair<int, int>>, QPixmap> drawn_;
};
