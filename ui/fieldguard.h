// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Guards one text field of the editor: keeps out what the data file cannot hold, typed or
// pasted, and tells the user in a hint beside the fields why a character or keystroke was
// refused.
#pragma once

#include <QString>
#include <QValidator>
#include <functional>

class QLineEdit;

class FieldGuard : public QValidator {
    Q_OBJECT

public:
    // Attaches itself to the field as its validator; the field owns it. An editable combo
    // box hands its keys to its field past the field's event filters: pass it as keySource.
    explicit FieldGuard(QLineEdit* field, QWidget* keySource = nullptr);

    // Only these characters may be typed or pasted; empty allows every one the file can hold.
    void setAllowedCharacters(const QString& characters, const QString& refusal);
    // Asked when a change would make the text longer; false refuses the change.
    void setGrowthCheck(std::function<bool(const QString& newText)> fits, const QString& refusal);
    // What is typed or pasted may make the text at most this long. A longer text the program
    // put in stays as it is; a change may shorten it but never lengthen it.
    void setMaxLength(int length);
    // The hint appears to the right of this widget, level with the field (by default above
    // the field): where it covers none of the fields the user may click next.
    void setHintBeside(QWidget* widget) { hintBeside_ = widget; }

    // Puts a text into the field as the program's own, unchecked: a stored entry is shown
    // exactly as it is.
    void setTextUnchecked(const QString& text);

    QString lastRefusal() const { return lastRefusal_; }

    State validate(QString& input, int& pos) const override;

signals:
    void refused(const QString& reason) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(const QString& reason) const;

    QLineEdit* field_;
    QWidget* keySource_;
    QString accepted_;  // the text before the change under validation
    QString allowed_;
    QString allowedRefusal_;
    std::function<bool(const QString&)> fits_;
    QString growthRefusal_;
    int maxLength_ = -1;  // -1: the field's own limit applies
    QWidget* hintBeside_ = nullptr;
    bool unchecked_ = false;
    mutable QString lastRefusal_;
};
