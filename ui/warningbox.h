// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The program's questions: a modal warning box "Warnung" with "Ja" and "Nein", "Ja" first
// and focused; only "Ja" counts as consent. Tests answer the next question through a seam.
#pragma once

#include <QStringList>
#include <deque>

class QWidget;

// True only when the user chose "Ja".
bool AskWarning(QWidget* parent, const QString& text);

// A message the user only acknowledges: an information box "Hinweis" with "OK".
void ShowNotice(QWidget* parent, const QString& text);

// While it lives, questions are not shown: each takes the next queued answer (no answer
// queued counts as "Nein") and its text is recorded. Seams nest: the innermost one that
// lives answers.
class WarningAnswerSeam {
public:
    WarningAnswerSeam();
    ~WarningAnswerSeam();
    WarningAnswerSeam(const WarningAnswerSeam&) = delete;
    WarningAnswerSeam& operator=(const WarningAnswerSeam&) = delete;

    void answerNext(bool yes) { answers_.push_back(yes); }
    QStringList questions() const { return questions_; }
    QStringList notices() const { return notices_; }  // the texts of ShowNotice, which are not shown either

private:
    friend bool AskWarning(QWidget* parent, const QString& text);
    friend void ShowNotice(QWidget* parent, const QString& text);
    WarningAnswerSeam* outer_;
    std::deque<bool> answers_;
    QStringList questions_;
    QStringList notices_;
};
