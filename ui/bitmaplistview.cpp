// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The bitmap list box: a list model over the item texts and picture numbers, shown by a
// uniform-height QListView.
#include "ui/bitmaplistview.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "ui/bitmaplistbox.h"
#include "ui/cp850text.h"

class BitmapListViewModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(announced_);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return QVariant();
        switch (role) {
            case Qt::DisplayRole:
                return cp850::toUnicode(text(index.row()));
            case Qt::DecorationRole:
                return QVariant(picture(pictureNumber(index.row())));
            default:
                return QVariant();
        }
    }

    void setPictures(std::vector<QPixmap> pictures) {
        pictures_ = std::move(pictures);
        if (announced_ > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
    }

    // Appends the item to the blocks: its picture number, its length in two bytes, its
    // bytes. Strong guarantee: when memory runs out, nothing of it is kept.
    void add(int picture, std::string_view text) {
        text = text.substr(0, 0xFFFF);
        const std::size_t need = 3 + text.size();
        if (blocks_.empty() || used_ + need > kBlockSize) {
            blocks_.push_back(std::make_unique<char[]>(kBlockSize));
            used_ = 0;
        }
        starts_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | used_);
        char* at = blocks_.back().get() + used_;
        at[0] = static_cast<char>(qBound(0, picture, 255));
        at[1] = static_cast<char>(text.size() & 0xFF);
        at[2] = static_cast<char>(text.size() >> 8);
        std::copy(text.begin(), text.end(), at + 3);
        used_ += need;
        if (batches_ == 0) announce();
    }

    // The items added since the last announcement become rows of the model.
    void announce() {
        if (starts_.size() == announced_) return;
        beginInsertRows(QModelIndex(), static_cast<int>(announced_), static_cast<int>(starts_.size()) - 1);
        announced_ = starts_.size();
        endInsertRows();
    }

    void clear() {
        beginResetModel();
        std::vector<std::uint64_t>().swap(starts_);  // gives the memory back, and takes none
        std::vector<std::unique_ptr<char[]>>().swap(blocks_);
        used_ = 0;
        announced_ = 0;
        endResetModel();
    }

    bool has(int row) const { return row >= 0 && row < rowCount(); }
    std::string_view text(int row) const {
        const unsigned char* at = item(row);
        return std::string_view(reinterpret_cast<const char*>(at + 3), at[1] | (at[2] << 8));
    }
    int pictureNumber(int row) const { return item(row)[0]; }
    QPixmap picture(std::size_t n) const { return n < pictures_.size() ? pictures_[n] : QPixmap(); }

    int batches_ = 0;

private:
    static constexpr std::size_t kBlockSize = 1 << 20;

    const unsigned char* item(int row) const {
        const std::uint64_t start = starts_[static_cast<std::size_t>(row)];
        return reinterpret_cast<const unsigned char*>(blocks_[start >> 32].get() + (start & 0xFFFFFFFFu));
    }

    // The items' bytes, in blocks that never move; where each item starts (block, offset).
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // of the last block
    std::vector<std::uint64_t> starts_;
    std::size_t announced_ = 0;  // items beyond this are not yet rows of the model
    std::vector<QPixmap> pictures_;
};

TBitmapListView::TBitmapListView(QWidget* parent) : QListView(parent), model_(new BitmapListViewModel(this)) {
    setModel(model_);
    SetUpFixedHeightList(this, [this] { return itemHeight_; });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(itemHeight_, itemHeight_));
}

void TBitmapListView::setItemHeight(int height) {
    itemHeight_ = qMax(1, height);
    setIconSize(QSize(itemHeight_, itemHeight_));
    SetPictures(sourcePictures_);
    doItemsLayout();
    fitHeight();
}

void TBitmapListView::setIntegralHeight(bool on) {
    integralHeight_ = on;
    fitHeight();
}

void TBitmapListView::SetPictures(const std::vector<QPixmap>& pictures) {
    sourcePictures_ = pictures;
    const QSize square(itemHeight_, itemHeight_);
    std::vector<QPixmap> shown;
    for (const QPixmap& p : pictures)
        shown.push_back(
            p.isNull() || p.size() == square ? p : p.scaled(square, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    model_->setPictures(std::move(shown));
}

void TBitmapListView::AddItem(int picture, std::string_view text) { model_->add(picture, text); }

void TBitmapListView::Clear() {
    model_->clear();
    verticalScrollBar()->setValue(0);
}

int TBitmapListView::Count() const { return model_->rowCount(); }

QString TBitmapListView::ItemText(int row) const {
    return model_->has(row) ? cp850::toUnicode(model_->text(row)) : QString();
}

int TBitmapListView::ItemPictureNumber(int row) const { return model_->has(row) ? model_->pictureNumber(row) : -1; }

QPixmap TBitmapListView::ItemPicture(int row) const {
    return model_->has(row) ? model_->picture(static_cast<std::size_t>(model_->pictureNumber(row))) : QPixmap();
}

int TBitmapListView::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

TBitmapListView::Filling::Filling(TBitmapListView* list) : list_(list) { ++list_->model_->batches_; }

TBitmapListView::Filling::~Filling() {
    // Also when an error ends the filling: the items made before it stay in the list. If
    // even that fails for want of memory, the caller's clearing follows.
    if (--list_->model_->batches_ != 0) return;
    try {
        list_->model_->announce();
    } catch (...) {
    }
}

void TBitmapListView::focusInEvent(QFocusEvent* event) {
    // Qt makes the first row current when a list without a current row gets the focus,
    // and draws the focus frame around it, so that the first line looks chosen while
    // nothing is. Nothing becomes current by the focus alone; the first Down key still
    // goes to the first line.
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TBitmapListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    fitHeight();
}

void TBitmapListView::fitHeight() {
    // Shrinks the list to the last whole item, so that no item is shown cut off at the
    // bottom edge.
    if (!integralHeight_ || fitting_) return;
    const int wanted = WholeItemsHeight(this, itemHeight_);
    if (wanted == height()) return;
    fitting_ = true;
    resize(width(), wanted);
    fitting_ = false;
}
