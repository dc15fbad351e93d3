// The warning box: QMessageBox with our own two buttons, so no translation of Qt's
// standard buttons is needed. Both have the action role, which every desktop's button
// order keeps as added: with the yes and no roles a GNOME session would put "Nein" first.
#include "ui/warningbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace {
bool seamActive = false;
std::deque<bool> seamAnswers;
QStringList seamQuestions;
}  // namespace

bool AskWarning(QWidget* parent, const QString& text) {
    if (seamActive) {
        seamQuestions << text;
        if (seamAnswers.empty()) return false;
        const bool yes = seamAnswers.front();
        seamAnswers.pop_front();
        return yes;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    yes->setFocus();
    box.exec();
    return box.clickedButton() == yes;
}

WarningAnswerSeam::WarningAnswerSeam() {
    seamActive = true;
    seamAnswers.clear();
    seamQuestions.clear();
}

WarningAnswerSeam::~WarningAnswerSeam() {
    seamActive = false;
    seamAnswers.clear();
    seamQuestions.clear();
}

void WarningAnswerSeam::answerNext(bool yes) { seamAnswers.push_back(yes); }

QStringList WarningAnswerSeam::questions() const { return seamQuestions; }
