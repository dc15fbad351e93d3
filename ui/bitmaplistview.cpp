// The bitmap list box: a list model over the item texts and picture numbers, shown by a
// uniform-height QListView.
#include "ui/bitmaplistview.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QScrollBar>

#include "ui/bitmaplistbox.h"
#include "ui/cp850text.h"

class BitmapListViewModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    struct Item {
        std::string text;  // code page 850
        unsigned char picture;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(announced_);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return QVariant();
        const Item& item = items_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                return cp850::toUnicode(item.text);
            case Qt::DecorationRole:
                return item.picture < pictures_.size() ? QVariant(pictures_[item.picture]) : QVariant();
            default:
                return QVariant();
        }
    }

    void setPictures(std::vector<QPixmap> pictures) {
        pictures_ = std::move(pictures);
        if (announced_ > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
    }

    void add(int picture, std::string text) {
        items_.push_back(Item{std::move(text), static_cast<unsigned char>(qBound(0, picture, 255))});
        if (batches_ == 0) announce();
    }

    // The items added since the last announcement become rows of the model.
    void announce() {
        if (items_.size() == announced_) return;
        beginInsertRows(QModelIndex(), static_cast<int>(announced_), static_cast<int>(items_.size()) - 1);
        announced_ = items_.size();
        endInsertRows();
    }

    void clear() {
        beginResetModel();
        std::vector<Item>().swap(items_);  // gives the memory back, too
        announced_ = 0;
        endResetModel();
    }

    const Item* item(int row) const {
        return row >= 0 && row < rowCount() ? &items_[static_cast<std::size_t>(row)] : nullptr;
    }
    QPixmap picture(std::size_t n) const { return n < pictures_.size() ? pictures_[n] : QPixmap(); }

    int batches_ = 0;

private:
    std::vector<Item> items_;
    std::size_t announced_ = 0;  // items_ beyond this are not yet rows of the model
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

void TBitmapListView::AddItem(int picture, std::string text) { model_->add(picture, std::move(text)); }

void TBitmapListView::Clear() {
    model_->clear();
    verticalScrollBar()->setValue(0);
}

int TBitmapListView::Count() const { return model_->rowCount(); }

QString TBitmapListView::ItemText(int row) const {
    const BitmapListViewModel::Item* item = model_->item(row);
    return item ? cp850::toUnicode(item->text) : QString();
}

int TBitmapListView::ItemPictureNumber(int row) const {
    const BitmapListViewModel::Item* item = model_->item(row);
    return item ? item->picture : -1;
}

QPixmap TBitmapListView::ItemPicture(int row) const {
    const BitmapListViewModel::Item* item = model_->item(row);
    return item ? model_->picture(item->picture) : QPixmap();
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
