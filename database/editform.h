// The database editor window: every entry of the data file in a list, one entry at a time
// in fields. Its content comes later; for now the window object exists with its caption.
#pragma once

#include "ui/form.h"
#include "ui_editform.h"

class TEditForm : public TForm {
    Q_OBJECT
public:
    explicit TEditForm(QWidget* parent = nullptr);

    Ui::TEditForm ui;
};

extern TEditForm* EditForm;
