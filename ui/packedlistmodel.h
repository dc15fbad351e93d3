// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one model of the program's lists (the results, the editor's entries): rows of a picture
// number and a code page 850 text, held packed (core/packedlines.h), the pictures once.
#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <string_view>
#include <vector>

#include "core/packedlines.h"

class PackedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The pictures the rows name by number, as they are shown.
    void setPictures(std::vector<QPixmap> pictures);

    // Appends a row; a text longer than 65,535 bytes is cut. Strong guarantee: when memory
    // runs out (std::bad_alloc), nothing of it is kept. While a batch is open the row is
    // only collected: it becomes a row of the model when the batch ends.
    void append(int picture, std::string_view text);
    void beginBatch() { ++batches_; }
    void endBatch();

    // These two act on rows of the model (no batch open).
    void setText(int row, std::string_view text);
    void remove(int row);
    void clear();

    bool has(int row) const { return row >= 0 && row < rowCount(); }
    std::string_view text(int row) const { return items_[static_cast<std::size_t>(row)].substr(1); }
    int pictureNumber(int row) const { return static_cast<unsigned char>(items_[static_cast<std::size_t>(row)][0]); }
    QPixmap picture(std::size_t n) const { return n < pictures_.size() ? pictures_[n] : QPixmap(); }

private:
    void announce();

    // Each item: its picture number in one byte, then its text.
    PackedLines items_;
    std::size_t announced_ = 0;  // items beyond this are not yet rows of the model
    int batches_ = 0;
    std::vector<QPixmap> pictures_;
};
