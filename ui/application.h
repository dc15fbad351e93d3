// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The application object and the standard error box: every error raised in a handler ends
// up in one box, the event loop goes on, and no exception ever travels through Qt's code.
#pragma once

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <exception>
#include <new>
#include <string>
#include <utility>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    // The last line of defence: an exception out of an event handler of ours is caught
    // here, shown in the standard error box, and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    int popupKey_ = 0;  // the key a pop-up has had and that is not yet released, or 0
};

// Memory ran out, and the code that freed what it had made can say how far the work got: a
// std::bad_alloc like every other (caught where memory is freed), whose box shows that sentence
// instead of the plain "Zu wenig Arbeitsspeicher.".
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(std::string sentence) : sentence_(std::move(sentence)) {}
    const char* what() const noexcept override { return sentence_.c_str(); }

private:
    std::string sentence_;
};

// Shows the standard error box for the error, then ends the innermost modal show, if one
// runs (a modal window gives up after an error in one of its handlers).
void ReportError(std::exception_ptr error);

// The error text as the box shows it (German where the error is ours).
QString ErrorText(std::exception_ptr error);

// Takes an exception that must not go further: the end of the program under the test
// seam stops every modal show; everything else goes to ReportError.
void HandleEscapedError(std::exception_ptr error);

// Runs a handler so that nothing it raises leaves it.
template <typename F>
void RunHandler(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        HandleEscapedError(std::current_exception());
    }
}

// Binds a form's handler to a signal of one of Qt's widgets. The handler runs inside
// RunHandler, because Qt's widget code between the signal and the event loop must not be
// unwound. The handler may take the first arguments of the signal, or none.
template <typename Sender, typename Signal, typename Form, typename... Args>
QMetaObject::Connection Bind(Sender* sender, Signal signal, Form* form, void (Form::*handler)(Args...)) {
    return QObject::connect(sender, signal, form, [form, handler](Args... args) {
        RunHandler([&] { (form->*handler)(std::forward<Args>(args)...); });
    });
}

// While it lives, the standard error box is not shown: its texts are recorded instead.
// Seams nest: the innermost one that lives records.
class ErrorBoxSeam {
public:
    ErrorBoxSeam();
    ~ErrorBoxSeam();
    ErrorBoxSeam(const ErrorBoxSeam&) = delete;
    ErrorBoxSeam& operator=(const ErrorBoxSeam&) = delete;

    QStringList messages() const { return messages_; }

private:
    friend void ReportError(std::exception_ptr error);
    ErrorBoxSeam* outer_;
    QStringList messages_;
};
