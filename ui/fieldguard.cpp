// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Only what a change inserts is checked, so a stored text the field shows is never altered.
#include "ui/fieldguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "ui/accessibleroles.h"
#include "ui/cp850text.h"

namespace {

constexpr int kHintMilliseconds = 10000;
constexpr int kHintGap = 4;

// The refusal hint: a label inside the field's window, above its other widgets. Clicks
// go through it to whatever lies below, and the next click or key anywhere closes it, so
// it never swallows the user's next step.
// An alert, so that a screen reader hears the refusal as it is shown.
class RefusalHint : public TAlertLabel {
public:
    explicit RefusalHint(QWidget* window) : TAlertLabel(window), timer_(this) {
        setObjectName(QStringLiteral("RefusalHint"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setWordWrap(true);
        setFrameShape(QFrame::Box);
        setMargin(3);
        setAutoFillBackground(true);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
        hide();
    }

    static RefusalHint* of(QWidget* window) {
        auto* hint = window->findChild<RefusalHint*>(QStringLiteral("RefusalHint"), Qt::FindDirectChildrenOnly);
        return hint ? hint : new RefusalHint(window);
    }

    void showFor(const QString& text, const QWidget* field, const QWidget* beside) {
        setText(text);
        const QWidget* window = parentWidget();
        const QRect fieldArea(field->mapTo(window, QPoint(0, 0)), field->size());
        const int room =
            beside ? window->width() - (beside->mapTo(window, QPoint(beside->width(), 0)).x() + kHintGap) - kHintGap
                   : 0;
        if (beside && room >= 120) {
            const int left = beside->mapTo(window, QPoint(beside->width(), 0)).x() + kHintGap;
            setFixedWidth(std::min(room, sizeHint().width()));
            setFixedHeight(heightForWidth(width()));
            const int top =
                std::clamp(fieldArea.center().y() - height() / 2, 0, std::max(0, window->height() - height()));
            move(left, top);
        } else {
            setFixedWidth(std::min(std::max(fieldArea.width(), sizeHint().width()), window->width()));
            setFixedHeight(heightForWidth(width()));
            const int left = std::clamp(fieldArea.left(), 0, std::max(0, window->width() - width()));
            move(left, std::max(0, fieldArea.top() - kHintGap - height()));
        }
        raise();
        // A second refusal while the first is still shown comes up anew, to be heard too.
        if (isVisible()) hide();
        show();
        timer_.start(kHintMilliseconds);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        // Installed now, so the key that was refused does not close its own hint.
        qApp->installEventFilter(this);
    }
    void hideEvent(QHideEvent* event) override {
        qApp->removeEventFilter(this);
        QLabel::hideEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                hide();
                break;
            default:
                break;
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    QTimer timer_;
};

}  // namespace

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

void FieldGuard::setMaxLength(int length) {
    maxLength_ = length;
    // The field itself would cut a longer stored text when it is shown.
    field_->setMaxLength(32767);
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

    // Typed or pasted text that would take the field past its width is cut to it, as a
    // field with that limit of its own would cut it.
    const qsizetype bound = std::max<qsizetype>(maxLength_, old.size());
    const qsizetype newSize = prefix + kept.size() + suffix;
    if (maxLength_ >= 0 && newSize > bound) {
        const qsizetype excess = newSize - bound;
        const qsizetype keptEnd = prefix + kept.size();
        kept.chop(excess);
        if (pos >= keptEnd)
            pos -= static_cast<int>(excess);
        else if (pos > prefix + kept.size())
            pos = static_cast<int>(prefix + kept.size());
        reason = QStringLiteral("Das Feld fasst höchstens %1 Zeichen.").arg(maxLength_);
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
    if (QWidget* window = field_->window(); window && window->isVisible()) {
        const QWidget* shownField = keySource_ ? keySource_ : field_;
        RefusalHint::of(window)->showFor(reason, shownField, hintBeside_);
    }
    emit refused(reason);
}

bool FieldGuard::eventFilter(QObject* watched, QEvent* event) {
    // A full field drops a typed character before any validation sees it.
    if (watched == keySource_ && event->type() == QEvent::KeyPress && !field_->isReadOnly() && maxLength_ < 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !field_->hasSelectedText() &&
            field_->text().size() >= field_->maxLength())
            refuse(QStringLiteral("Das Feld fasst höchstens %1 Zeichen.").arg(field_->maxLength()));
    }
    return QValidator::eventFilter(watched, event);
}
