// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The packed list model: a row's text becomes a QString only when the view asks for it,
// which it does for the rows on the screen.
#include "ui/packedlistmodel.h"

#include <algorithm>

#include "ui/cp850text.h"

int PackedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(announced_);
}

QVariant PackedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !has(index.row())) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            return cp850::toUnicode(text(index.row()));
        case Qt::DecorationRole:
            return QVariant(picture(static_cast<std::size_t>(pictureNumber(index.row()))));
        default:
            return QVariant();
    }
}

Qt::ItemFlags PackedListModel::flags(const QModelIndex& index) const {
    // As a list widget's items: chosen, and dragged where the view allows drags.
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void PackedListModel::setPictures(std::vector<QPixmap> pictures) {
    pictures_ = std::move(pictures);
    if (announced_ > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

void PackedListModel::append(int picture, std::string_view text) {
    const char number = static_cast<char>(std::clamp(picture, 0, 255));
    items_.push_back(std::string_view(&number, 1), text.substr(0, 0xFFFF));
    if (batches_ == 0) announce();
}

void PackedListModel::endBatch() {
    if (--batches_ == 0) announce();
}

void PackedListModel::announce() {
    if (items_.size() == announced_) return;
    beginInsertRows(QModelIndex(), static_cast<int>(announced_), static_cast<int>(items_.size()) - 1);
    announced_ = items_.size();
    endInsertRows();
}

void PackedListModel::setText(int row, std::string_view text) {
    if (!has(row)) return;
    const char number = static_cast<char>(pictureNumber(row));
    items_.set(static_cast<std::size_t>(row), std::string_view(&number, 1), text.substr(0, 0xFFFF));
    emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

void PackedListModel::remove(int row) {
    if (!has(row)) return;
    beginRemoveRows(QModelIndex(), row, row);
    items_.erase(static_cast<std::size_t>(row));
    --announced_;
    endRemoveRows();
}

void PackedListModel::clear() {
    beginResetModel();
    items_.clear();
    announced_ = 0;
    endResetModel();
}
