// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The bitmap list box of a list that only shows its items (the results): a picture and a
// text each, all of one fixed height. The list holds a few pictures, scaled once to the
// item height, and every item names one of them by its number; the texts are kept packed
// as the code page 850 bytes they came in, and turned into QString only for the rows on
// the screen. So a list of a million lines costs the lines and little more. With integral
// height the list shows whole items only.
#pragma once

#include <QListView>
#include <string_view>
#include <vector>

class BitmapListViewModel;

class TBitmapListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(bool integralHeight READ integralHeight WRITE setIntegralHeight)
public:
    explicit TBitmapListView(QWidget* parent = nullptr);

    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);
    bool integralHeight() const { return integralHeight_; }
    void setIntegralHeight(bool on);

    // The pictures the items name by number; each is scaled to the item height unless it
    // has that size already. The list keeps its own copies.
    void SetPictures(const std::vector<QPixmap>& pictures);
    // Appends an item: the number of its picture and its text in code page 850. Throws
    // std::bad_alloc when memory runs out; the items before it stay.
    void AddItem(int picture, std::string_view text);
    // Removes every item; nothing is current afterwards.
    void Clear();

    int Count() const;
    QString ItemText(int row) const;
    int ItemPictureNumber(int row) const;
    QPixmap ItemPicture(int row) const;
    int CurrentRow() const;

    // While one lives, added items are collected and announced to the view at its end in
    // one step, instead of one step per item.
    class Filling {
    public:
        explicit Filling(TBitmapListView* list);
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        TBitmapListView* list_;
    };

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void fitHeight();

    BitmapListViewModel* model_;
    std::vector<QPixmap> sourcePictures_;
    int itemHeight_ = 16;
    bool integralHeight_ = false;
    bool fitting_ = false;
};
