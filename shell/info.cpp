// The about window (its content comes later).
#include "shell/info.h"

TInfo* Info = nullptr;

TInfo::TInfo(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    SetPlacement(Placement::ScreenCentre);
}
