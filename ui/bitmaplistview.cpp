// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The bitmap list box: the packed list model shown by a uniform-height QListView; a delegate
// gives every row the same height, the icon size every picture the same square.
#include "ui/bitmaplistview.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/cp850text.h"
#include "ui/packedlistmodel.h"

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(QListView* list, const int* itemHeight) : QStyledItemDelegate(list), itemHeight_(itemHeight) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), *itemHeight_);
    }

private:
    const int* itemHeight_;
};

}  // namespace

TBitmapListView::TBitmapListView(QWidget* parent) : QListView(parent), model_(new PackedListModel(this)) {
    setModel(model_);
    setItemDelegate(new FixedHeightDelegate(this, &itemHeight_));
    setUniformItemSizes(true);
    // A line too long for the list goes on in a second line of its item instead of being
    // cut off: an item holds two lines of text at the usual heights.
    setWordWrap(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(itemHeight_, itemHeight_));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TBitmapListView::itemSelectionChanged);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TBitmapListView::tellNewNames);
}

void TBitmapListView::tellNewNames(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
    // Qt's list tells a screen reader of no item whose text changed: a reader that keeps
    // what it heard would go on naming an entry by its old name (a new one by its blanks).
    if (!QAccessible::isActive() || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    if (!list) return;
    for (int row = first.row(); row <= last.row(); ++row) {
        if (QAccessibleInterface* item = list->child(row)) {
            QAccessibleEvent changed(item, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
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

void TBitmapListView::AddItem(int picture, std::string_view text) { model_->append(picture, text); }

void TBitmapListView::SetItemText(int row, std::string_view text) { model_->setText(row, text); }

void TBitmapListView::RemoveItem(int row) { model_->remove(row); }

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

int TBitmapListView::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TBitmapListView::SetCurrentRow(int row) {
    if (model_->has(row)) {
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        clearSelection();
    }
}

TBitmapListView::Filling::Filling(TBitmapListView* list) : list_(list) { list_->model_->beginBatch(); }

TBitmapListView::Filling::~Filling() {
    // Also when an error ends the filling: the items made before it stay in the list. If
    // even that fails for want of memory, the caller's clearing follows.
    try {
        list_->model_->endBatch();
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

void TBitmapListView::keyPressEvent(QKeyEvent* event) {
    // With no row current, Qt's list takes every moving key to the first row. End and Page
    // Down go on from the first row instead, to the last one and a page down.
    const int key = event->key();
    if ((key == Qt::Key_End || key == Qt::Key_PageDown) && !currentIndex().isValid() && model_->rowCount() > 0)
        selectionModel()->setCurrentIndex(model_->index(0), QItemSelectionModel::NoUpdate);
    QListView::keyPressEvent(event);
}

void TBitmapListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    fitHeight();
}

int WholeItemsHeight(const QAbstractScrollArea* list, int itemHeight) {
    const int inside = list->contentsRect().height();
    const int frame = list->height() - inside;
    return frame + qMax(1, inside / itemHeight) * itemHeight;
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
