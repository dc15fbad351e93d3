// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The flat button.
#include "ui/explorerbutton.h"

#include <QEvent>

TExplorerButton::TExplorerButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // The face is the button colour: flat, but readable on any background behind it.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TExplorerButton::setText(const QString& text) {
    QToolButton::setText(text);
    setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

bool TExplorerButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange && text().isEmpty()) setAccessibleName(toolTip());
    return QToolButton::event(event);
}
