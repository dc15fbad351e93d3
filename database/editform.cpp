// The database editor window (its content comes later).
#include "database/editform.h"

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    PlaceFromBottomLeft(85, 65, 470);
}
