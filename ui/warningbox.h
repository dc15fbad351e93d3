// The program's questions: a modal warning box "Warnung" with "Ja" and "Nein", "Ja" first
// and focused; only "Ja" counts as consent. Tests answer the next question through a seam.
#pragma once

#include <QStringList>

class QWidget;

// True only when the user chose "Ja".
bool AskWarning(QWidget* parent, const QString& text);

// While it lives, questions are not shown: each takes the next queued answer (no answer
// queued counts as "Nein") and its text is recorded.
class WarningAnswerSeam {
public:
    WarningAnswerSeam();
    ~WarningAnswerSeam();
    WarningAnswerSeam(const WarningAnswerSeam&) = delete;
    WarningAnswerSeam& operator=(const WarningAnswerSeam&) = delete;

    void answerNext(bool yes);
    QStringList questions() const;
};
