// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The form base class: on-screen window, close handling and modal show.
#include "ui/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "ui/application.h"
#include "ui/endprogram.h"

namespace {
// The modal shows that run, innermost last.
std::vector<TForm*> modalForms;
}  // namespace

TForm::TForm(QWidget* parent) : QMainWindow(parent) {}

TForm::~TForm() {
    if (modalLoop_) modalLoop_->exit();
    modalForms.erase(std::remove(modalForms.begin(), modalForms.end(), this), modalForms.end());
}

void TForm::EnsureBuilt() {
    if (built_) return;
    built_ = true;
    build();
}

void TForm::setVisible(bool visible) {
    if (visible) EnsureBuilt();
    if (visible && !isVisible() && !onScreen_) {
        // Qt's show() calls this, so the set-up handler's errors end here: reported, and
        // the window is not shown.
        bool madeUp = false;
        RunHandler([&] {
            placeOnScreen();
            if (OnSetupShow) OnSetupShow();
            madeUp = true;
        });
        if (!madeUp) return;
        onScreen_ = true;
    }
    QMainWindow::setVisible(visible);
}

void TForm::placeOnScreen() {
    if (placement_ != Placement::ScreenCentre) return;
    centreFrame();
    // A window manager's frame (title bar, borders) is known only once the window is on
    // the screen; the window is centred again then, by its frame.
    centrePending_ = true;
}

void TForm::centreFrame() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // move() places the frame; without a frame that is the client area.
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

std::chrono::milliseconds TForm::AwaitFrame(std::chrono::milliseconds limit) {
    QElapsedTimer waited;
    waited.start();
    while (centrePending_ && isVisible() && waited.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    return std::chrono::milliseconds(std::min<qint64>(waited.elapsed(), limit.count()));
}

bool TForm::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::Paint:
            if (centrePending_ && isVisible() && frameGeometry().size() != geometry().size()) {
                centrePending_ = false;
                centreFrame();
            }
            break;
        case QEvent::Hide:
            centrePending_ = false;
            break;
        default:
            break;
    }
    return handled;
}

void TForm::SetClientSize(int width, int height) {
    int menuHeight = 0;
    if (QWidget* menu = menuWidget()) menuHeight = menu->sizeHint().height();
    resize(width, height + menuHeight);
}

void TForm::PlaceFromBottomLeft(int left, int bottom, int outerHeight) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(left, screen->geometry().height() - bottom - outerHeight);
}

bool TForm::runCloseHandlers() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return false;
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    return action != CloseAction::None;
}

void TForm::finishClose() {
    if (modalLoop_) {
        EndModal(ModalResult::Cancel);
    } else {
        onScreen_ = false;
    }
}

void TForm::CloseFromHandler() {
    if (!runCloseHandlers()) return;
    finishClose();
    hide();
}

void TForm::closeEvent(QCloseEvent* event) {
    // A close by the window system or by QWidget::close() runs the form's handlers inside
    // the catching road: an error they raise is reported and keeps the window open.
    event->ignore();
    bool closes = false;
    RunHandler([&] { closes = runCloseHandlers(); });
    if (!closes) return;
    finishClose();
    event->accept();
}

TForm::ModalResult TForm::ShowModal() {
    if (isVisible()) hide();
    QEventLoop loop;
    modalResult_ = ModalResult::None;
    setWindowModality(Qt::ApplicationModal);
    modalLoop_ = &loop;
    modalForms.push_back(this);
    struct Restore {
        TForm* form;
        ~Restore() {
            modalForms.erase(std::remove(modalForms.begin(), modalForms.end(), form), modalForms.end());
            form->modalLoop_ = nullptr;
            form->hide();
            form->setWindowModality(Qt::NonModal);
        }
    } restore{this};
    show();
    activateWindow();
    if (modalResult_ == ModalResult::None && !ProgramHasEnded()) loop.exec(QEventLoop::DialogExec);
    if (ProgramHasEnded()) throw ProgramEnded{};
    return modalResult_;
}

void TForm::EndModal(ModalResult result) {
    modalResult_ = result;
    if (modalLoop_) modalLoop_->exit();
}

TForm* TForm::InnermostModalForm() { return modalForms.empty() ? nullptr : modalForms.back(); }

void TForm::EndAllModalShows() {
    for (TForm* form : modalForms) form->EndModal(ModalResult::Cancel);
}
