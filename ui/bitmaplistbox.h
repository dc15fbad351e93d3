// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A list whose items are a picture and a text, all of one fixed height; every picture is
// scaled to that height. With integral height the list shows whole items only.
#pragma once

#include <QListWidget>
#include <functional>

// Gives every row of the list the height that itemHeight tells, and lets a long line wrap
// inside its item instead of scrolling sideways.
void SetUpFixedHeightList(QListView* list, std::function<int()> itemHeight);

// The height at which a list of items of one height shows whole items only: its frame and
// as many items as fit, at least one.
int WholeItemsHeight(const QAbstractScrollArea* list, int itemHeight);

class TBitmapListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(bool integralHeight READ integralHeight WRITE setIntegralHeight)
public:
    explicit TBitmapListBox(QWidget* parent = nullptr);

    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);
    bool integralHeight() const { return integralHeight_; }
    void setIntegralHeight(bool on);

    // Appends an item; the list keeps its own copy of the picture, scaled to the item
    // height unless it has that size already.
    void AddItem(const QPixmap& picture, const QString& text);
    QPixmap ItemPicture(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int itemHeight_ = 16;
    bool integralHeight_ = false;
    bool fitting_ = false;
};
