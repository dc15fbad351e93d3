// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The bitmap list box of the program's lists (the results, the editor's entries): a picture
// and a text each, all of one fixed height. The list holds a few pictures, scaled once to the
// item height, and every item names one of them by its number; the texts are kept packed
// as the code page 850 bytes they came in (ui/packedlistmodel.h), and turned into QString
// only for the rows on the screen. So a list of a million lines costs the lines and little
// more. With integral height the list shows whole items only.
#pragma once

#include <QListView>
#include <string_view>
#include <vector>

class PackedListModel;

// The height at which a list of items of one height shows whole items only: its frame and
// as many items as fit, at least one.
int WholeItemsHeight(const QAbstractScrollArea* list, int itemHeight);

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
    // Replaces the text of an item, which keeps its place, picture and selection.
    void SetItemText(int row, std::string_view text);
    // Removes an item; the rows after it move up.
    void RemoveItem(int row);
    // Removes every item; nothing is current afterwards.
    void Clear();

    int Count() const;
    QString ItemText(int row) const;
    int ItemPictureNumber(int row) const;
    QPixmap ItemPicture(int row) const;
    int CurrentRow() const;
    // The selected item (the list selects one at most); -1 for none.
    int SelectedRow() const;
    // Makes the item current and selects it alone; -1: nothing current, nothing selected.
    void SetCurrentRow(int row);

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

signals:
    // The selection changed, by a click, by the keyboard or by the program.
    void itemSelectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitHeight();
    void tellNewNames(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);

    PackedListModel* model_;
    std::vector<QPixmap> sourcePictures_;
    int itemHeight_ = 16;
    bool integralHeight_ = false;
    bool fitting_ = false;
};
