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
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "ui/application.h"
#include "ui/endprogram.h"
#include "ui/modalshows.h"

TForm::TForm(QWidget* parent) : QMainWindow(parent) {}

TForm::~TForm() {
    if (modalLoop_) modalLoop_->exit();
    ModalShows::Leave(this);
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
    const bool showing = visible && !isVisible();
    // Checked once the frame is known, at the latest when the window manager has framed it.
    if (showing) fitPending_ = true;
    QMainWindow::setVisible(visible);
    // Until then by the client area, which is the frame when no window manager runs.
    if (showing && fitPending_) keepFrameOnScreen();
}

QRect TForm::AvailableArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void TForm::KeepClientReachable(QSize designed) {
    designedClient_ = designed;
    QWidget* client = takeCentralWidget();
    client->setMinimumSize(designed);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ClientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(client);
    setCentralWidget(scroll);
    setMinimumSize(designed);
}

QRect TForm::SafeArea(qreal scale) {
    QRect area = AvailableArea();
    // At a fractional scale Qt rounds the screen's area, a window's place and size and its
    // frame's widths each to whole pixels on the way from device pixels and back: a frame
    // laid against an edge in Qt's units lands up to two device pixels past it (seen at
    // 1.25, 1.5 and 1.75). A margin of a unit inside the area, and two at the right and
    // bottom edges, where the area's own rounding adds to the window's, keeps it inside.
    if (!area.isEmpty() && scale != std::floor(scale)) area.adjust(1, 1, -2, -2);
    return area;
}

void TForm::keepFrameOnScreen() {
    const QRect area = SafeArea(devicePixelRatioF());
    if (area.isEmpty()) return;
    QRect frame = frameGeometry();
    const QSize margins = frame.size() - geometry().size();
    const bool resizable = minimumSize() != maximumSize();
    if (resizable && (frame.width() > area.width() || frame.height() > area.height())) {
        const QSize room = area.size() - margins;
        if (designedClient_.isValid()) setMinimumSize(designedClient_.boundedTo(room));
        resize(size().boundedTo(room));
        frame = frameGeometry();
    }
    if (area.contains(frame)) return;
    // The title bar first: a frame taller or wider than the area keeps its top left corner
    // on the screen.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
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
            if (isVisible() && frameGeometry().size() != geometry().size()) {
                if (centrePending_) {
                    centrePending_ = false;
                    centreFrame();
                }
                if (fitPending_) {
                    fitPending_ = false;
                    keepFrameOnScreen();
                }
            }
            break;
        case QEvent::Hide:
            centrePending_ = false;
            fitPending_ = false;
            break;
        case QEvent::WindowStateChange:
            // A window whose title bar has no maximise button is not maximised: openbox
            // offers maximising every window that can be resized, whatever the hints say.
            if ((windowState() & Qt::WindowMaximized) && (windowFlags() & Qt::CustomizeWindowHint) &&
                !(windowFlags() & Qt::WindowMaximizeButtonHint))
                QMetaObject::invokeMethod(
                    this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); }, Qt::QueuedConnection);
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
    ModalShows::Enter(this);
    struct Restore {
        TForm* form;
        ~Restore() {
            ModalShows::Leave(form);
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
