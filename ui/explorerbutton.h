// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The flat picture button of the program's toolbars: a glyph, an optional caption and a
// hint; it never takes the input focus, so a click leaves the focus where it was.
#pragma once

#include <QToolButton>

class TExplorerButton : public QToolButton {
    Q_OBJECT
public:
    explicit TExplorerButton(QWidget* parent = nullptr);

    // The caption goes beside the glyph; without one the glyph stands alone.
    void setText(const QString& text);

protected:
    // A button with a glyph alone is named by its hint, for a screen reader.
    bool event(QEvent* event) override;
};
