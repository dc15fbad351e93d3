// Only what a change inserts is checked, so a stored text the field shows is never altered.
#include "ui/fieldguard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "ui/cp850text.h"

FieldGuard::FieldGuard(QLineEdit* field, QWidget* keySource)
    : QValidator(field), field_(field), keySource_(keySource ? keySource : field), accepted_(field->text()) {
    field->setValidator(this);
    keySource_->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

void FieldGuard::setAllowedCharacters(const QString& characters, const QString& refusal) {
    allowed_ = characters;
    allowedRefusal_ = refusal;
}

void FieldGuard::setGrowthCheck(std::function<bool(const QString&)> fits, const QString& refusal) {
    fits_ = std::move(fits);
    growthRefusal_ = refusal;
}

void FieldGuard::setTextUnchecked(const QString& text) {
    unchecked_ = true;
    field_->setText(text);
    unchecked_ = false;
    accepted_ = field_->text();
}

QValidator::State FieldGuard::validate(QString& input, int& pos) const {
    if (unchecked_) return Acceptable;

    // The inserted part lies between what the old and the new text have in common.
    const QString& old = accepted_;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), input.size());
    while (prefix < shorter && old[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix]) ++suffix;

    QString kept;
    QString reason;
    const qsizetype insertedEnd = input.size() - suffix;
    for (qsizetype i = prefix; i < insertedEnd; ++i) {
        const QChar c = input[i];
        if (c == QLatin1Char(';')) {
            reason = QStringLiteral("Ein \";\" kann nicht gespeichert werden: er trennt in der Datei die Felder.");
        } else if (!cp850::canEncode(c)) {
            if (reason.isEmpty())
                reason = QStringLiteral(
                    "Dieses Zeichen kann nicht gespeichert werden: die Datei kennt nur die Zeichen "
                    "der Codepage 850.");
        } else if (!allowed_.isEmpty() && !allowed_.contains(c)) {
            if (reason.isEmpty()) reason = allowedRefusal_;
        } else {
            kept += c;
            continue;
        }
        if (i < pos) --pos;
    }
    if (!reason.isEmpty()) {
        input = input.left(prefix) + kept + input.right(suffix);
        refuse(reason);
    }

    if (fits_ && input.size() > old.size() && !fits_(input)) {
        input = old;
        pos = static_cast<int>(prefix);
        refuse(growthRefusal_);
    }
    return Acceptable;
}

void FieldGuard::refuse(const QString& reason) const {
    lastRefusal_ = reason;
    QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), reason, field_);
    emit refused(reason);
}

bool FieldGuard::eventFilter(QObject* watched, QEvent* event) {
    // A full field drops a typed character before any validation sees it.
    if (watched == keySource_ && event->type() == QEvent::KeyPress && !field_->isReadOnly()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !field_->hasSelectedText() &&
            field_->text().size() >= field_->maxLength())
            refuse(QStringLiteral("Das Feld fasst höchstens %1 Zeichen.").arg(field_->maxLength()));
    }
    return QValidator::eventFilter(watched, event);
}
