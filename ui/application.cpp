// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The standard error box and the catching of errors at the edge of Qt's event handling.
#include "ui/application.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <new>

#include "ui/accessiblecombo.h"
#include "ui/accessibleroles.h"
#include "ui/endprogram.h"
#include "ui/modalshows.h"
#include "ui/windowmanagerless.h"

namespace {
ErrorBoxSeam* innermostErrorBoxSeam = nullptr;
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The menu bar belongs in its window, also on desktops with a global menu; and a menu
    // bar that may go native asks the session bus for a menu service when it is made,
    // which took a third of the start-up.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
    InstallAccessibleDropDowns();
    InstallAccessibleRoles();
    KeepKeyboardWithoutWindowManager();
    // Qt's own texts (the text fields' context menu, standard buttons) in German, from
    // Debian's qt6-translations-l10n. Without the file they stay English; nothing else
    // depends on it.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    else
        delete qtTexts;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // While a pop-up is open (a drop-down's list, a menu) every key is its own: a key that
    // it leaves to the shortcuts is taken from them all the same, and goes to the pop-up.
    // Otherwise the window below tried its shortcuts on it first: Escape closed the list
    // and cancelled the window at once. The key stays the pop-up's until it is released:
    // with a screen reader's bus the key comes round once more after the pop-up has
    // closed (Qt's accessibility bridge hands it to the readers first and delivers it
    // again), and its shortcuts are tried anew then.
    bool popupKey = false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            popupKey_ = key->key();
            popupKey = true;
        } else if (type == QEvent::ShortcutOverride) {
            popupKey = popupKey_ != 0 && key->key() == popupKey_;
        } else if (key->key() == popupKey_ && !key->isAutoRepeat()) {
            popupKey_ = 0;
        }
    }
    try {
        const bool handled = QApplication::notify(receiver, event);
        if (!popupKey) return handled;
        event->accept();
        return true;
    } catch (...) {
        HandleEscapedError(std::current_exception());
        return true;
    }
}

QString ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OutOfMemory& e) {
        return QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Zu wenig Arbeitsspeicher.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void ReportError(std::exception_ptr error) {
    const QString text = ErrorText(error);
    if (innermostErrorBoxSeam) {
        innermostErrorBoxSeam->messages_ << text;
    } else {
        // The box blocks every other window, unless one that is shown must stay closable:
        // then it blocks none (Qt drops a close request to a window a modal box blocks).
        const bool blockNone = ModalShows::ShownWindowClosableUnderErrorBox();
        QWidget* parent = blockNone ? nullptr : QApplication::activeWindow();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Gedenkor"), text, QMessageBox::NoButton, parent);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        // Modal to its window hierarchy, and with no parent that hierarchy is the box alone.
        if (blockNone) box.setWindowModality(Qt::WindowModal);
        box.exec();
    }
    ModalShows::EndInnermost();
}

void HandleEscapedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ProgramEnded&) {
        ModalShows::EndAll();
    } catch (...) {
        ReportError(std::current_exception());
    }
}

ErrorBoxSeam::ErrorBoxSeam() : outer_(innermostErrorBoxSeam) { innermostErrorBoxSeam = this; }

ErrorBoxSeam::~ErrorBoxSeam() { innermostErrorBoxSeam = outer_; }
