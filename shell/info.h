// The about window: product name and version, the maker's notice, above a picture and an
// OK button. Its content comes later; for now the window object exists with its caption.
#pragma once

#include "ui/form.h"
#include "ui_info.h"

class TInfo : public TForm {
    Q_OBJECT
public:
    explicit TInfo(QWidget* parent = nullptr);

    Ui::TInfo ui;
};

extern TInfo* Info;
