// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The widget layer: set-up on the on-screen window, close handling, modal show, errors in
// handlers, ending the program, questions, the gradient, the flat button, the bitmap list,
// repaint suspension, the posted focus request, and the pictures compiled in.
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>

#include "guitestmain.h"
#include "ui/application.h"
#include "ui/bitmaplistview.h"
#include "ui/endprogram.h"
#include "ui/explorerbutton.h"
#include "ui/focusrequest.h"
#include "ui/form.h"
#include "ui/gradient.h"
#include "ui/imagelist.h"
#include "ui/repaintsuspension.h"
#include "ui/warningbox.h"

namespace {

// A form with a button whose handler does what the test asks.
class Probe : public TForm {
public:
    // The form owns the client widget, which owns the three controls through its layout's parent,
    // so the raw pointers stay valid for as long as the form lives.
    Probe() {
        auto* client = new QWidget(this);
        auto* layout = new QVBoxLayout(client);
        button = new QPushButton(QStringLiteral("Los"), client);
        edit = new QLineEdit(client);
        flat = new TExplorerButton(client);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(flat);
        setCentralWidget(client);
        // Bound rather than connected: the tests let Clicked throw, and the error then has to end
        // in the error box, not unwind through Qt's signal code.
        Bind(button, &QPushButton::clicked, this, &Probe::Clicked);
        OnSetupShow = [this] { ++setups; };
    }
    void Clicked() {
        // Counted before the action runs, so a click whose action throws counts too.
        // handlerErrorIsReportedAndTheLoopGoesOn needs this for its total of 2.
        ++clicks;
        if (action) action();
    }
    QPushButton* button;
    QLineEdit* edit;
    TExplorerButton* flat;
    // Empty at first, in which case a click is merely counted. What the action throws leaves
    // Clicked unhandled and reaches the binding.
    std::function<void()> action;
    // Goes up by one with every run of OnSetupShow, which lets a test tell a newly made on-screen
    // window from one that was kept.
    int setups = 0;
    int clicks = 0;
};

// Finds the message box that is up, once it is.
QMessageBox* openBox() {
    // Polls for up to 5000 ms while events go on being processed, and assigns box inside the
    // condition. The result is null when no message box is the active modal widget by then, so
    // callers have to check it. It is called from a timer that runs inside the box's own event
    // loop.
    QMessageBox* box = nullptr;
    if (!QTest::qWaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 5000))
        return nullptr;
    return box;
}

// Compares the raw button text, in which a mnemonic's ampersand would count as a character. The
// result is null when no button has exactly this text.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

}  // namespace

// There is no shared fixture: the slots make their forms and seams as locals, so what a seam takes
// over is given back when its slot ends. Tests of modal windows first queue a zero timer and then
// make the blocking call; the timer fires inside the nested event loop and plays the user there.
// Without it the blocking call would wait for somebody to close the window.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void picturesAreCompiledIn_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        // The PNG files drawn from the SVG files at build time, as the windows and their
        // image lists load them.
        const struct {
            const char* row;
            const char* name;
            QSize size;
        } pictures[] = {{"program icon", "gedenkor", {32, 32}},
                        {"heart with pen", "heartpen", {20, 20}},
                        {"wrench", "wrench", {20, 20}},
                        {"heart with arrow", "heartarrow", {32, 32}},
                        {"exclamation mark", "exclamation", {20, 20}},
                        {"check mark", "checkmark", {20, 20}},
                        {"name banner", "banner-name", {300, 35}},
                        {"second banner", "banner-line", {300, 35}},
                        {"black field", "blackfield", {36, 43}},
                        {"editor entry", "editor-entry", {32, 32}},
                        {"editor add", "editor-add", {20, 20}},
                        {"editor remove", "editor-remove", {20, 20}},
                        {"editor cancel", "editor-cancel", {20, 20}},
                        {"editor ok", "editor-ok", {20, 20}}};
        for (const auto& p : pictures) {
            QTest::addRow("%s", p.row) << QStringLiteral(":/pictures/%1.png").arg(p.name) << p.size;
        }
    }
    void picturesAreCompiledIn() {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        // Loaded through an image list of one entry, so number 0 is the picture under test. The
        // null check comes before the size, which makes a missing resource fail under its own
        // path.
        const QPixmap picture = TImageList({{resource, size}}).Picture(0);
        QVERIFY2(!picture.isNull(), qPrintable(resource));
        QCOMPARE(picture.size(), size);
        // Not an empty drawing, and a picture of at most 16 colours besides transparency.
        const QImage image = picture.toImage();
        // The stored values include alpha, so one colour at two opacities would count twice. The
        // last loop rules that out by asking for an alpha of 255 in all counted values.
        QSet<QRgb> colours;
        // Pixels with alpha 0 are skipped whatever colour they carry; otherwise invisible colours
        // could use up the limit of 16.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) colours.insert(image.pixel(x, y));
        QVERIFY(!colours.isEmpty());
        QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
        for (QRgb c : colours) QCOMPARE(qAlpha(c), 255);  // opaque or transparent, nothing between
    }

    void setupRunsWhenTheOnScreenWindowIsMade() {
        // Set-up belongs to the making of the on-screen window, not to show(): the count goes from
        // 0 to 1 at the first show, stays 1 over hide and show, and reaches 2 after a close.
        Probe form;
        QCOMPARE(form.setups, 0);
        form.show();
        QCOMPARE(form.setups, 1);
        form.hide();
        form.show();
        QCOMPARE(form.setups, 1);  // hiding keeps the on-screen window
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.HasOnScreenWindow());
        form.show();
        QCOMPARE(form.setups, 2);  // a close discarded it
    }

    // Qt's show() and close() run the form's own handlers: what they raise is reported in
    // the error box there, and never unwinds through Qt's code to the caller.
    void handlerErrorsOfShowAndCloseGoToTheErrorBox_data() {
        QTest::addColumn<QString>("handler");
        QTest::newRow("set-up") << "OnSetupShow";
        QTest::newRow("close query") << "OnCloseQuery";
        QTest::newRow("close") << "OnClose";
    }
    void handlerErrorsOfShowAndCloseGoToTheErrorBox() {
        QFETCH(QString, handler);
        ErrorBoxSeam errors;
        TForm form;
        const auto fail = [] { throw std::runtime_error("kaputt"); };
        // One handler throws per row. OnSetupShow fails during show(), the other two during
        // close(), which is why the checks below part ways after show().
        if (handler == "OnSetupShow") form.OnSetupShow = fail;
        if (handler == "OnCloseQuery") form.OnCloseQuery = [&](bool&) { fail(); };
        if (handler == "OnClose") form.OnClose = [&](TForm::CloseAction&) { fail(); };
        // An exception that gets out of show() or close() is noted here and checked after the try
        // block, so it fails the test with a plain message.
        bool escaped = false;
        try {
            form.show();
            if (handler == "OnSetupShow") {
                // After a failed set-up the form is neither visible nor left with an on-screen
                // window.
                QVERIFY(!form.isVisible());
                QVERIFY(!form.HasOnScreenWindow());
            } else {
                QVERIFY(form.isVisible());
                // An error in either close handler counts as a refusal: close() returns false.
                QVERIFY(!form.close());
                QVERIFY(form.isVisible());  // the failed close keeps the window
            }
        } catch (...) {
            escaped = true;
        }
        QVERIFY(!escaped);
        QCOMPARE(errors.messages(), QStringList{"kaputt"});
    }

    void setupErrorEndsAModalShowBeforeItsLoop() {
        ErrorBoxSeam errors;
        TForm form;
        form.OnSetupShow = [] { throw std::runtime_error("kaputt"); };
        // No timer is queued to close the form. If ShowModal entered its event loop, nothing here
        // would end it, so the returned Cancel also shows that the loop was not started.
        QCOMPARE(form.ShowModal(), TForm::ModalResult::Cancel);
        QVERIFY(!form.isVisible());
        QCOMPARE(errors.messages(), QStringList{"kaputt"});
    }

    void closeQueryAndActionCanKeepTheWindow() {
        TForm form;
        bool allow = false;
        TForm::CloseAction next = TForm::CloseAction::Hide;
        // Both handlers read allow and next by reference, so the same pair serves three closes.
        // First the query refuses; then the query agrees but the action None keeps the window;
        // last, Hide lets it go.
        form.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
        form.OnClose = [&](TForm::CloseAction& action) { action = next; };
        form.show();
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        allow = true;
        next = TForm::CloseAction::None;
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        next = TForm::CloseAction::Hide;
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    void programCloseRunsTheHandlersAndPassesTheirErrorsOn() {
        Probe form;
        int closes = 0;
        bool fail = true;
        form.OnClose = [&](TForm::CloseAction&) {
            ++closes;
            if (fail) throw std::runtime_error("kaputt");
        };
        form.show();
        // Unlike close(), CloseFromHandler hands the handler's exception on to its caller, so no
        // error seam is set up here. The failed attempt leaves the window visible and counts as
        // the first of the closes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.CloseFromHandler());
        QVERIFY(form.isVisible());
        fail = false;
        form.CloseFromHandler();
        QCOMPARE(closes, 2);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.HasOnScreenWindow());
        // The third close comes from inside a modal loop: the timer fires once ShowModal waits,
        // and the close ends that loop with Cancel.
        QTimer::singleShot(0, &form, [&] { form.CloseFromHandler(); });
        QCOMPARE(form.ShowModal(), TForm::ModalResult::Cancel);
        QCOMPARE(closes, 3);
    }

    void closingEndsAModalShowWithCancel() {
        Probe form;
        QTimer::singleShot(0, &form, [&] { form.close(); });
        QCOMPARE(form.ShowModal(), TForm::ModalResult::Cancel);
        QVERIFY(!form.isVisible());
        QVERIFY(form.HasOnScreenWindow());  // a modal window is not discarded by its close
        QCOMPARE(form.setups, 1);
        // The same form is shown modally a second time. Its on-screen window outlived the first
        // close, so set-up does not run again and the count stays 1. EndModal passes its own
        // result through, here Ok, where a close gives Cancel.
        QTimer::singleShot(0, &form, [&] { form.EndModal(TForm::ModalResult::Ok); });
        QCOMPARE(form.ShowModal(), TForm::ModalResult::Ok);
        QCOMPARE(form.setups, 1);
    }

    void handlerErrorIsReportedAndTheLoopGoesOn() {
        ErrorBoxSeam errors;
        Probe form;
        form.show();
        form.action = [] { throw std::runtime_error("Die Datei fehlt"); };
        QTest::mouseClick(form.button, Qt::LeftButton);
        QCOMPARE(errors.messages(), QStringList{"Die Datei fehlt"});
        // The second click has no action. Two clicks against one message show that the form still
        // takes input after the error and that the old error is not reported again.
        form.action = nullptr;
        QTest::mouseClick(form.button, Qt::LeftButton);
        QCOMPARE(form.clicks, 2);
        QCOMPARE(errors.messages().size(), 1);
    }

    void handlerErrorEndsTheModalShow() {
        ErrorBoxSeam errors;
        Probe form;
        form.action = [] { throw std::runtime_error("kaputt"); };
        // Queued before ShowModal, which does not return until its loop ends. The click happens
        // inside the loop, its error is reported once, and the show ends with Cancel instead of
        // leaving the window up.
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.button, Qt::LeftButton); });
        QCOMPARE(form.ShowModal(), TForm::ModalResult::Cancel);
        QCOMPARE(errors.messages(), QStringList{"kaputt"});
        QVERIFY(!form.isVisible());
    }

    void errorOutOfAnEventHandlerIsCaughtByTheApplication() {
        // An event handler of ours (not a bound handler) that throws: notify catches it.
        struct Thrower : QWidget {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User) throw std::runtime_error("aus dem Ereignis");
                return QWidget::event(e);
            }
        } w;
        ErrorBoxSeam errors;
        QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
        // Delivers the posted event at once through the application's notify, so the exception has
        // been caught and reported by the time this call returns. No event loop has to run.
        QCoreApplication::sendPostedEvents(&w);
        QCOMPARE(errors.messages(), QStringList{"aus dem Ereignis"});
    }

    void standardErrorBoxIsShownAndClosed() {
        Probe form;
        form.show();
        form.action = [] { throw std::runtime_error("Sichtbarer Fehler"); };
        QString seen;
        // Without an error seam the real box comes up, and the click further down does not return
        // until it is closed. The timer has to be queued before that click; it reads the text and
        // presses the first button.
        QTimer::singleShot(0, [&] {
            if (QMessageBox* box = openBox()) {
                seen = box->text();
                box->button(QMessageBox::NoButton);
                box->buttons().first()->click();
            }
        });
        QTest::mouseClick(form.button, Qt::LeftButton);
        QCOMPARE(seen, QStringLiteral("Sichtbarer Fehler"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void endProgramUnwindsUnderTheSeam() {
        EndProgramSeam seam;
        // Set only if EndProgram returned. Under the seam the call leaves by throwing
        // ProgramEnded, so the flag has to stay false while the seam counts one call.
        bool after = false;
        try {
            EndProgram();
            after = true;
        } catch (const ProgramEnded&) {
        }
        QVERIFY(!after);
        QCOMPARE(seam.calls(), 1);
        QVERIFY(ProgramHasEnded());
    }

    // A test's own seam inside the fixture's: the inner one takes what comes while it
    // lives, and the outer one goes on afterwards.
    void seamsNest() {
        EndProgramSeam outerEnd;
        ErrorBoxSeam outerErrors;
        WarningAnswerSeam outerAnswers;
        {
            EndProgramSeam innerEnd;
            ErrorBoxSeam innerErrors;
            WarningAnswerSeam innerAnswers;
            // Only the inner seam has a consent queued. That is why "innen?" is answered with yes,
            // while "außen?", put to the outer seam later, gets a no.
            innerAnswers.answerNext(true);
            QVERIFY_THROWS_EXCEPTION(ProgramEnded, EndProgram());
            // RunHandler leads what its function throws to the error box, which is to say to the
            // innermost living error seam. The exception does not reach this test.
            RunHandler([] { throw std::runtime_error("innen"); });
            QVERIFY(AskWarning(nullptr, "innen?"));
            QCOMPARE(innerEnd.calls(), 1);
            QCOMPARE(innerErrors.messages(), QStringList{"innen"});
            QCOMPARE(innerAnswers.questions(), QStringList{"innen?"});
        }
        QCOMPARE(outerEnd.calls(), 0);
        // False again although EndProgram was called in the inner block: that ending went with the
        // inner seam, and the outer one has counted no call yet.
        QVERIFY(!ProgramHasEnded());
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, EndProgram());
        RunHandler([] { throw std::runtime_error("außen"); });
        QVERIFY(!AskWarning(nullptr, "außen?"));
        QCOMPARE(outerEnd.calls(), 1);
        QCOMPARE(outerErrors.messages(), QStringList{"außen"});
        QCOMPARE(outerAnswers.questions(), QStringList{"außen?"});
    }

    void endProgramInsideAModalShowUnwindsOutOfIt() {
        EndProgramSeam seam;
        Probe form;
        form.action = [] { EndProgram(); };
        // The click runs in the modal loop and its handler ends the program. ProgramEnded is not
        // turned into a Cancel result as a runtime_error is; it goes through the binding and the
        // loop up to the caller of ShowModal, and the form is hidden on the way.
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.button, Qt::LeftButton); });
        bool returned = false;
        try {
            form.ShowModal();
            returned = true;
        } catch (const ProgramEnded&) {
        }
        QVERIFY(!returned);
        QCOMPARE(seam.calls(), 1);
        QVERIFY(!form.isVisible());
    }

    void warningBoxAsksWithJaFirstAndFocused_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("consent");
        QTest::newRow("Ja") << "Ja" << true;
        QTest::newRow("Nein") << "Nein" << false;
        QTest::newRow("Return on the focused Ja") << "Return" << true;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Alt+J") << "Alt+J" << true;
        QTest::newRow("Alt+N") << "Alt+N" << false;
    }
    void warningBoxAsksWithJaFirstAndFocused() {
        QFETCH(QString, press);
        QFETCH(bool, consent);
        QString title, text, focused;
        QStringList order;
        bool leftOpen = false;
        // Runs while AskWarning waits. What it sees is copied into locals and compared after
        // AskWarning has returned, because a failed comparison in here would leave only the
        // lambda.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = openBox();
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            QPushButton* ja = buttonNamed(box, "Ja");
            QPushButton* nein = buttonNamed(box, "Nein");
            // Rejecting lets AskWarning return when a button is missing. The order is still empty
            // then, so the comparison below fails.
            if (!ja || !nein) return box->reject();
            // The focus arrives once the window system has activated the box, which can be later
            // than its becoming the active modal widget.
            QTRY_VERIFY(QApplication::focusWidget());
            focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                          ? static_cast<QAbstractButton*>(QApplication::focusWidget())->text()
                          : QString();
            // Judged by where the buttons lie, left to right, not by their order in the box's
            // list.
            order = ja->x() < nein->x() ? QStringList{"Ja", "Nein"} : QStringList{"Nein", "Ja"};
            // The row's text picks the way to answer. "Alt+J" sends its last character, J, with
            // Alt held to the focused button; "Ja" and "Nein" match none of the key cases and
            // click the button of that name.
            if (press == "Return")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (press == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (press.startsWith(QLatin1String("Alt+")))
                QTest::keyClick(QApplication::focusWidget(), press.back().toLatin1(), Qt::AltModifier);
            else
                buttonNamed(box, press)->click();
            // A key that does nothing leaves the box up: it is closed here, and counted.
            leftOpen = box->isVisible();
            if (leftOpen) box->reject();
        });
        const bool answer = AskWarning(nullptr, QStringLiteral("Wirklich?"));
        QCOMPARE(title, QStringLiteral("Warnung"));
        QCOMPARE(text, QStringLiteral("Wirklich?"));
        QCOMPARE(order, (QStringList{"Ja", "Nein"}));
        QCOMPARE(focused, QStringLiteral("Ja"));
        QVERIFY(!leftOpen);
        QCOMPARE(answer, consent);
    }

    // Asked from a control deep in a window, the box belongs to that window: the window
    // system keeps it over it and centres it there.
    void warningBoxIsTransientForTheAskingWindow() {
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* parentSeen = nullptr;
        QWindow* transientSeen = nullptr;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = openBox();
            if (!box) return;
            parentSeen = box->parentWidget();
            transientSeen = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            box->reject();
        });
        // The line edit is passed, not its window, so the box has to find the top-level window
        // itself. Both pointers stay null when no box comes up, and the comparisons then fail.
        AskWarning(field, QStringLiteral("Wirklich?"));
        QCOMPARE(parentSeen, &window);
        QCOMPARE(transientSeen, window.windowHandle());
    }

    // A screen reader hears a drop-down by its name, and its shown text as its value; Qt
    // alone would name it by that text on Linux.
    void dropDownIsNamedByItsNameNotItsValue() {
        QWidget window;
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        box->addItems({QStringLiteral("01"), QStringLiteral("02")});
        box->setAccessibleName(QStringLiteral("Tag"));
        // Shown text and name differ on purpose: an interface that gave the shown text for both
        // would report "02" as the name.
        box->setEditText(QStringLiteral("02"));
        window.show();
        // Qt keeps and owns the interface object, so it is not deleted here.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tag"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("02"));
        QVERIFY(iface->state().editable);
    }

    void warningSeamAnswersTheNextQuestions() {
        WarningAnswerSeam seam;
        // One answer for two questions: the first uses it up. Both questions are recorded, in the
        // order they were asked.
        seam.answerNext(true);
        QVERIFY(AskWarning(nullptr, "eins"));
        QVERIFY(!AskWarning(nullptr, "zwei"));  // nothing queued counts as "Nein"
        QCOMPARE(seam.questions(), (QStringList{"eins", "zwei"}));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Qt's own texts a user meets: the text fields' context menu and the standard buttons.
    void qtsOwnTextsAreGerman() {
        QLineEdit edit;
        // The caller owns this menu. Declared after the line edit, the pointer deletes it before
        // the edit goes.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // Leaves the bare words: the mnemonic's ampersand goes, and so does the shortcut after the
        // tab, so "&Rückgängig\tCtrl+Z" becomes "Rückgängig".
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().remove('&').split('\t').first();
        QCOMPARE(texts.mid(0, 2), (QStringList{"Rückgängig", "Wiederherstellen"}));
        QVERIFY2(texts.contains("Ausschneiden") && texts.contains("Einfügen") && texts.contains("Alles auswählen"),
                 qPrintable(texts.join('|')));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Abbrechen"));
    }

    void gradientPaintsLinearBandsFromBottomToTop() {
        TGradient g;
        g.setStartColor(QColor(255, 0, 0));
        g.setEndColor(QColor(0, 0, 0));
        // With 101 rows, row 50 lies exactly between row 0 and row 100. Its red is 255 / 2 =
        // 127.5, so the check accepts 127 and 128.
        g.resize(20, 101);
        const QImage image = g.grab().toImage();
        QCOMPARE(QColor(image.pixel(5, 100)), QColor(255, 0, 0));        // bottom band: start colour
        QCOMPARE(QColor(image.pixel(5, 0)), QColor(0, 0, 0));            // top band: end colour
        QVERIFY(qAbs(QColor(image.pixel(5, 50)).red() - 127.5) <= 0.5);  // halfway: halfway
        QCOMPARE(QColor(image.pixel(5, 50)).green(), 0);
        // Band 1 of 3 is halfway from band 0, the start colour, to band 2, the end colour: 128 * 1
        // / (3 - 1) = 64.
        QCOMPARE(TGradient::BandColour(QColor(0, 0, 0), QColor(0, 128, 0), 1, 3), QColor(0, 64, 0));
    }

    void gradientLiesBehindItsSiblings() {
        QWidget parent;
        // Made before the gradient, so it would normally be the first child. Qt paints siblings in
        // the order of that list, and the gradient has to move to its front to lie behind them.
        auto* before = new QWidget(&parent);
        auto* g = new TGradient(&parent);
        QCOMPARE(parent.children().first(), g);
        QVERIFY(parent.children().indexOf(before) > 0);
    }

    void flatButtonNeverTakesTheFocus() {
        Probe form;
        form.flat->setText("OK");
        QCOMPARE(form.flat->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        form.show();
        // A widget gets the focus only in an active window, so the form has to be active before
        // the edit field can be given it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.edit);
        QSignalSpy clicked(form.flat, &QToolButton::clicked);
        // Both results matter: a button that ignored the click would leave the focus in the field
        // too, so the click has to be counted as well.
        QTest::mouseClick(form.flat, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(QApplication::focusWidget(), form.edit);
    }

    void bitmapListViewEditsItemsInPlace() {
        TBitmapListView list;
        list.resize(200, 200);
        list.SetPictures({QPixmap(16, 16), QPixmap(16, 16)});
        list.AddItem(0, "eins");
        list.AddItem(1, "zwei");
        list.AddItem(0, "drei");
        QSignalSpy selection(&list, &TBitmapListView::itemSelectionChanged);
        // Selecting from code sets the current row and the selected row together and announces the
        // change once.
        list.SetCurrentRow(1);
        QCOMPARE(list.SelectedRow(), 1);
        QCOMPARE(list.CurrentRow(), 1);
        QCOMPARE(selection.count(), 1);
        // A new text keeps the item's place, picture and selection.
        list.SetItemText(1, "M\x81ller");
        QCOMPARE(list.ItemText(1), QStringLiteral("Müller"));
        QCOMPARE(list.ItemPictureNumber(1), 1);
        QCOMPARE(list.SelectedRow(), 1);
        // The rows after a removed one move up, the selection with them.
        list.RemoveItem(0);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.ItemText(0), QStringLiteral("Müller"));
        QCOMPARE(list.ItemText(1), QStringLiteral("drei"));
        QCOMPARE(list.SelectedRow(), 0);
        QCOMPARE(list.ItemPictureNumber(0), 1);
        // The items may be dragged where the list allows it.
        QVERIFY(list.model()->flags(list.model()->index(0, 0)) & Qt::ItemIsDragEnabled);
        // Row -1 clears both the selection and the current row.
        list.SetCurrentRow(-1);
        QCOMPARE(list.SelectedRow(), -1);
        QCOMPARE(list.CurrentRow(), -1);
        // Two items are left, so row 5 does not exist; asking for it gives an empty text.
        QCOMPARE(list.ItemText(5), QString());
    }

    void bitmapListViewSharesItsPicturesScaledToItsItemHeight() {
        TBitmapListView list;
        list.setItemHeight(34);
        list.resize(200, 200);
        const TImageList pictures({{":/pictures/exclamation.png", QSize(20, 20)}});
        // The first picture comes in its own 20 by 20, the second already at 34 by 34. Both have
        // to come out of the list at the item height, so the first one is scaled.
        list.SetPictures({pictures.Picture(0), pictures.Picture(0, QSize(34, 34))});
        // Rows 0 and 2 both use picture 0, so their cache keys can be compared: equal keys mean
        // shared pixel data, where a scaled copy per item would have a key of its own.
        list.AddItem(0, "eins");
        list.AddItem(1, "zwei");
        list.AddItem(0, "M\x81ller");  // the texts are code page 850
        list.show();
        QCOMPARE(list.Count(), 3);
        for (int row = 0; row < list.Count(); ++row) {
            QCOMPARE(list.visualRect(list.model()->index(row, 0)).height(), 34);
            QCOMPARE(list.ItemPicture(row).size(), QSize(34, 34));
        }
        QCOMPARE(list.ItemText(2), QStringLiteral("Müller"));
        QCOMPARE(list.model()->index(2, 0).data().toString(), QStringLiteral("Müller"));
        // The items share the list's copy of their picture.
        QCOMPARE(list.ItemPicture(0).cacheKey(), list.ItemPicture(2).cacheKey());
        QCOMPARE(list.ItemPictureNumber(1), 1);
        // The image list holds one picture, number 0. A number beyond the end gives a null pixmap.
        QVERIFY(pictures.Picture(1).isNull());
    }

    void fillingAnnouncesTheItemsAtItsEnd() {
        TBitmapListView list;
        int announcements = 0;
        connect(list.model(), &QAbstractItemModel::rowsInserted, &list, [&] { ++announcements; });
        {
            // While this object lives, added items are held back: Count stays 0 and the model
            // sends no signal. Its end at the closing brace brings in all 1000 rows with a single
            // rowsInserted, where adding them singly would make the view react to each row.
            TBitmapListView::Filling filling(&list);
            for (int i = 0; i < 1000; ++i) list.AddItem(0, "Zeile");
            QCOMPARE(list.Count(), 0);
        }
        QCOMPARE(list.Count(), 1000);
        QCOMPARE(announcements, 1);
        // Outside a filling an added item counts at once.
        list.AddItem(1, "noch eine");
        QCOMPARE(list.Count(), 1001);
        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    void integralHeightShowsWholeItemsOnly() {
        TBitmapListView list;
        // Set by name, which works only for a declared property: for an unknown name Qt would
        // merely store a dynamic value, and the height checks below would show it.
        list.setProperty("itemHeight", 34);
        // 346 is 10 * 34 + 6, no whole number of items. The list has to shrink until its viewport
        // is a multiple of 34, but by less than one item, so its height ends above 312 and at most
        // at 346.
        list.resize(200, 346);
        list.setProperty("integralHeight", true);
        list.show();
        QCOMPARE(list.viewport()->height() % 34, 0);
        QVERIFY(list.height() <= 346);
        QVERIFY(list.height() > 346 - 34);
    }

    void repaintSuspensionIsCounted() {
        QWidget w;
        {
            // Counts 1 for the whole block. The pair of calls inside raises the count to 2 and
            // brings it back to 1, and the destructor lowers it to 0, which turns updates on
            // again.
            RepaintSuspension outer(&w);
            SuspendRepaint(&w);
            QVERIFY(!w.updatesEnabled());
            ResumeRepaint(&w);
            QVERIFY(!w.updatesEnabled());  // the outer suspension still holds
            QCOMPARE(RepaintSuspensions(&w), 1);
        }
        QVERIFY(w.updatesEnabled());
        ResumeRepaint(&w);  // one resumption too many changes nothing
        QCOMPARE(RepaintSuspensions(&w), 0);
        QVERIFY(w.updatesEnabled());
    }

    void focusRequestTakesEffectAfterTheCurrentMessage() {
        Probe other;
        Probe form;
        other.show();
        form.show();
        // The form was shown last and may have become active by itself. Waiting until the other
        // window is active makes sure that a later change comes from the request.
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        PostFocusRequest(&form);
        QVERIFY(other.isActiveWindow());  // nothing yet: the request is queued
        QTRY_VERIFY(form.isActiveWindow());
    }
};

GEDENKOR_GUI_TEST_MAIN(TestWidgets)
#include "test_widgets.moc"
