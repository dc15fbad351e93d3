// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The base of every window of the program: the set-up event when the on-screen window is
// made, the close handling with its query and action, and the modal show.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <functional>

class QEventLoop;

// A window of the program. The object lives for the whole run; its on-screen window is
// made at a show when it has none (the first show, and the first show after a close), and
// OnSetupShow fires then, before the window becomes visible. Closing hides the window and
// discards the on-screen window, so the next show fires OnSetupShow again; only a modal
// window keeps it, because closing one merely ends its modal show.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    enum class CloseAction { None, Hide };
    enum class ModalResult { None, Ok, Cancel };
    enum class Placement { Designed, ScreenCentre };

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Shows the window modally and returns when it is closed, given a result through
    // EndModal, or an error was reported while it ran. The window is hidden afterwards.
    ModalResult ShowModal();
    void EndModal(ModalResult result);
    bool IsShownModally() const { return modalLoop_ != nullptr; }

    bool HasOnScreenWindow() const { return onScreen_; }

    // Makes the window's controls from its description, once: at its first show, or
    // earlier when the window's own code needs them. Until then the object has only its
    // caption, icon, placement and event handlers, so that windows not shown at start-up
    // cost the start-up nothing.
    void EnsureBuilt();
    bool IsBuilt() const { return built_; }

    // Closes the form from inside a handler of the program: the close query and OnClose run
    // as for a close by the window system, but what they raise goes on to the calling
    // handler instead of into the error box (QWidget::close() reports it there).
    void CloseFromHandler();

    // A window whose close must reach it even while the standard error box is up (the
    // box then blocks no window, instead of every one).
    void SetClosableUnderErrorBox(bool on) { closableUnderErrorBox_ = on; }
    bool ClosableUnderErrorBox() const { return closableUnderErrorBox_; }

    // Where the window goes when its on-screen window is made.
    void SetPlacement(Placement placement) { placement_ = placement; }
    // The size of the client area, the part below the menu bar.
    void SetClientSize(int width, int height);
    // Window-system coordinates of the outer frame, measured from the screen's lower-left corner.
    void PlaceFromBottomLeft(int left, int bottom, int outerHeight);
    // The client area's controls need this size: it is the window's minimum size, and on a
    // screen too small for it the window takes what the screen has and its client area
    // scrolls, so that every control can still be reached. Call once the controls are made.
    void KeepClientReachable(QSize designed);

    // Where the window may lie: the screen's area without panels and docks.
    static QRect AvailableArea();
    // The part of it where a frame stays inside the area in device pixels, too, at the
    // scale given (device pixels to a unit of Qt's).
    static QRect SafeArea(qreal scale);

    void setVisible(bool visible) override;

    // For a window shown centred while the thread then blocks: handles the window system's
    // messages other than input until a window manager's frame is known and the window is
    // centred by it, at most `limit`. Returns the time it took.
    std::chrono::milliseconds AwaitFrame(std::chrono::milliseconds limit);

    // The window's events, each bound to at most one handler of the window. The form calls
    // them itself, inside the one catching road (RunHandler) when the call comes from Qt,
    // so no error of a handler ever unwinds through Qt's code.
    //
    // The on-screen window has been made and is about to be shown. An error raised here is
    // reported and stops the show: the window stays without an on-screen window.
    std::function<void()> OnSetupShow;
    // May refuse a close by setting canClose to false.
    std::function<void(bool& canClose)> OnCloseQuery;
    // The window is being closed; CloseAction::None keeps it open.
    std::function<void(CloseAction& action)> OnClose;

protected:
    // Builds the controls; see EnsureBuilt. A window without a build of its own makes its
    // controls in its constructor.
    virtual void build() {}
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeOnScreen();
    void centreFrame();
    // A window whose frame does not fit on the screen where it was placed is moved onto
    // the available area (title bar first), and shrunk to it when it may be resized.
    void keepFrameOnScreen();
    bool runCloseHandlers();
    void finishClose();

    bool onScreen_ = false;
    bool built_ = false;
    bool closableUnderErrorBox_ = false;
    bool centrePending_ = false;  // centred by the client area; the frame is not known yet
    bool fitPending_ = false;     // kept on the screen by the client area; the frame is not known yet
    QSize designedClient_;        // set by KeepClientReachable
    Placement placement_ = Placement::Designed;
    QEventLoop* modalLoop_ = nullptr;
    ModalResult modalResult_ = ModalResult::None;
};
