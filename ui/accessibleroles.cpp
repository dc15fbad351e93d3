// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The accessible interfaces are Qt's generic widget interface with another role, and for
// the alert and the dialog a name and a description of their own.
#include "ui/accessibleroles.h"

#include <QAccessibleWidget>
#include <QByteArrayList>
#include <algorithm>
#include <vector>

namespace {

QByteArrayList& dialogClasses() {
    static QByteArrayList classes;
    return classes;
}

class AccessibleAlert : public QAccessibleWidget {
public:
    explicit AccessibleAlert(QLabel* label) : QAccessibleWidget(label, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

class AccessibleDialog : public QAccessibleWidget {
public:
    explicit AccessibleDialog(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Description) return QAccessibleWidget::text(t);
        std::vector<std::pair<QPoint, QString>> texts;
        for (const QLabel* label : widget()->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(widget()) || label->text().trimmed().isEmpty()) continue;
            texts.emplace_back(label->mapTo(widget(), QPoint(0, 0)), label->text());
        }
        std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        QStringList lines;
        for (const auto& [at, text] : texts) lines << text;
        return lines.join(QLatin1Char('\n'));
    }
};

QAccessibleInterface* rolesFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String("TAlertLabel")) return new AccessibleAlert(static_cast<QLabel*>(widget));
    if (dialogClasses().contains(className.toLatin1()) && widget->isWindow()) return new AccessibleDialog(widget);
    // A plain frame inside a window is one of its panels; frames of Qt's own widgets have
    // classes of their own and keep their interfaces.
    if (className == QLatin1String("QFrame") && object->metaObject() == &QFrame::staticMetaObject &&
        !widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(rolesFactory); }

void SetAccessibleDialogClass(const char* className) {
    if (!dialogClasses().contains(className)) dialogClasses() << QByteArray(className);
}
