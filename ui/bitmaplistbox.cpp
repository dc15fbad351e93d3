// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The bitmap list box: a delegate gives every row the same height, the icon size gives
// every picture the same square.
#include "ui/bitmaplistbox.h"

#include <QStyledItemDelegate>

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(QListView* list, std::function<int()> itemHeight)
        : QStyledItemDelegate(list), itemHeight_(std::move(itemHeight)) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_());
    }

private:
    std::function<int()> itemHeight_;
};

}  // namespace

void SetUpFixedHeightList(QListView* list, std::function<int()> itemHeight) {
    list->setItemDelegate(new FixedHeightDelegate(list, std::move(itemHeight)));
    list->setUniformItemSizes(true);
    // A line too long for the list goes on in a second line of its item instead of being
    // cut off: an item holds two lines of text at the usual heights.
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TBitmapListBox::TBitmapListBox(QWidget* parent) : QListWidget(parent) {
    SetUpFixedHeightList(this, [this] { return itemHeight_; });
    setIconSize(QSize(itemHeight_, itemHeight_));
}

void TBitmapListBox::setItemHeight(int height) {
    itemHeight_ = qMax(1, height);
    setIconSize(QSize(itemHeight_, itemHeight_));
    doItemsLayout();
    fitHeight();
}

void TBitmapListBox::setIntegralHeight(bool on) {
    integralHeight_ = on;
    fitHeight();
}

void TBitmapListBox::AddItem(const QPixmap& picture, const QString& text) {
    const QSize square(itemHeight_, itemHeight_);
    const bool fits = picture.isNull() || picture.size() == square;
    const QPixmap shown = fits ? picture : picture.scaled(square, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    addItem(new QListWidgetItem(QIcon(shown), text));
}

QPixmap TBitmapListBox::ItemPicture(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->icon().pixmap(iconSize()) : QPixmap();
}

void TBitmapListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    fitHeight();
}

int WholeItemsHeight(const QAbstractScrollArea* list, int itemHeight) {
    const int inside = list->contentsRect().height();
    const int frame = list->height() - inside;
    return frame + qMax(1, inside / itemHeight) * itemHeight;
}

void TBitmapListBox::fitHeight() {
    // Shrinks the list to the last whole item, so that no item is shown cut off at the
    // bottom edge.
    if (!integralHeight_ || fitting_) return;
    const int wanted = WholeItemsHeight(this, itemHeight_);
    if (wanted == height()) return;
    fitting_ = true;
    resize(width(), wanted);
    fitting_ = false;
}
