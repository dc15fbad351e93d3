// The search-in-progress window.
#include "check/auswert.h"

#include "ui/endprogram.h"

TAuswert* Auswert = nullptr;

TAuswert::TAuswert(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 1);
    SetPlacement(Placement::ScreenCentre);
    bindEvents();
}

void TAuswert::bindEvents() {
    OnClose = [this](CloseAction& action) { ParmEnde(action); };
}

void TAuswert::ParmEnde(TForm::CloseAction&) { EndProgram(); }
