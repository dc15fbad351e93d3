// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The warning box: QMessageBox with our own two buttons, so no translation of Qt's
// standard buttons is needed. Both have the action role, which every desktop's button
// order keeps as added: with the yes and no roles a GNOME session would put "Nein" first.
#include "ui/warningbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace {
WarningAnswerSeam* innermostWarningSeam = nullptr;
}  // namespace

bool AskWarning(QWidget* parent, const QString& text) {
    if (WarningAnswerSeam* seam = innermostWarningSeam) {
        seam->questions_ << text;
        if (seam->answers_.empty()) return false;
        const bool yes = seam->answers_.front();
        seam->answers_.pop_front();
        return yes;
    }
    // Transient for the window that asks, so the window system keeps it over that window
    // and centres it there (under Wayland too).
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), text, QMessageBox::NoButton,
                    parent ? parent->window() : nullptr);
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    yes->setFocus();
    // Besides Enter and Escape; the buttons' texts stay as they are, with no mnemonic.
    QObject::connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_J), &box), &QShortcut::activated, yes,
                     &QAbstractButton::click);
    QObject::connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), &box), &QShortcut::activated, no,
                     &QAbstractButton::click);
    box.exec();
    return box.clickedButton() == yes;
}

void ShowNotice(QWidget* parent, const QString& text) {
    if (WarningAnswerSeam* seam = innermostWarningSeam) {
        seam->notices_ << text;
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hinweis"), text, QMessageBox::NoButton,
                    parent ? parent->window() : nullptr);
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.exec();
}

WarningAnswerSeam::WarningAnswerSeam() : outer_(innermostWarningSeam) { innermostWarningSeam = this; }

WarningAnswerSeam::~WarningAnswerSeam() { innermostWarningSeam = outer_; }
