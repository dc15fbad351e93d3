// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Keys of a window bound to the handlers its buttons and menu items run, so a keyboard
// user reaches what a mouse user clicks, without a mnemonic or a focusable button.
#pragma once

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <initializer_list>

#include "ui/application.h"

// Each key runs the form's handler inside the catching road, like a click on its button.
// With Qt::WindowShortcut the key acts anywhere in the scope's window; with
// Qt::WidgetShortcut only while the scope itself has the focus.
template <typename Form>
void BindKeys(QWidget* scope, std::initializer_list<QKeySequence> keys, Form* form, void (Form::*handler)(),
              Qt::ShortcutContext context = Qt::WindowShortcut) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, scope);
        shortcut->setContext(context);
        // A key held down runs its handler once, as one click does.
        shortcut->setAutoRepeat(false);
        Bind(shortcut, &QShortcut::activated, form, handler);
    }
}

// Each key presses the button, so that it does just what a click does in the button's
// state: nothing while the button is disabled.
inline void BindKeysToButton(QWidget* scope, std::initializer_list<QKeySequence> keys, QAbstractButton* button,
                             Qt::ShortcutContext context = Qt::WindowShortcut) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, scope);
        shortcut->setContext(context);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}
