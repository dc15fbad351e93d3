// The about window.
#include "shell/info.h"

#include "ui/application.h"

TInfo* Info = nullptr;

TInfo::TInfo(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    // A title bar with the caption alone: no system menu, no minimise, maximise or close
    // control; the fixed size of the description keeps it from being resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetPlacement(Placement::ScreenCentre);
    bindEvents();
}

void TInfo::bindEvents() { Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TInfo::InfoClosen); }

// Shown modally, the window leaves its modal show through the close.
void TInfo::InfoClosen() { close(); }
