// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor window: its controls, how they are bound to the handlers, and the
// keys and mouse presses the window takes itself. The entry in the fields is in
// editform_entry.cpp, the lists and the file in editform_lists.cpp.
#include "windows/editform.h"

#include <QDropEvent>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QTimer>

#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "ui/application.h"
#include "ui/combostepper.h"
#include "ui/fieldguard.h"
#include "ui/fixedcolours.h"
#include "ui/keys.h"

namespace {

// The text of a disabled field: plainly greyed, yet readable on the fields' grey 0xC6C6C6
// (a contrast of 4:1; the style's own 0xBEBEBE gives 1.1:1).
const QColor kDisabledText(0x5A, 0x5A, 0x5A);

// The date drop-downs are only 38 and 51 pixels wide: with the style's own arrow button
// their two or four digits would not fit, so their arrow is made narrower.
class NarrowArrowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(cc, opt, sc, widget);
        if (cc != CC_ComboBox || (sc != SC_ComboBoxArrow && sc != SC_ComboBoxEditField)) return r;
        const QRect arrow = QProxyStyle::subControlRect(cc, opt, SC_ComboBoxArrow, widget);
        const int spare = arrow.width() - kArrowWidth;
        if (spare <= 0) return r;
        if (sc == SC_ComboBoxArrow)
            r.setLeft(r.left() + spare);
        else
            r.setRight(r.right() + spare);
        return r;
    }

private:
    static constexpr int kArrowWidth = 13;
};

}  // namespace

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent)
    : TForm(parent), ImageList1({{QStringLiteral(":/pictures/editor-entry.png"), QSize(32, 32)}}) {
    // The controls (with the 121 items of the year list) are made at the first opening.
    setWindowTitle(QStringLiteral("Gedenkor    Datenbank"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/gedenkor.png")));
    OnSetupShow = [this] { Fileupd(); };
    OnCloseQuery = [this](bool& canClose) { EditClose(canClose); };
}

void TEditForm::build() {
    ui.setupUi(this);
    SetClientSize(622, 442);
    // Every control shows at the designed size, and no smaller window cuts one off.
    KeepClientReachable(QSize(622, 442));
    PlaceFromBottomLeft(85, 65, 470);
    auto* narrow = new NarrowArrowStyle;
    narrow->setParent(this);
    for (QComboBox* c : {ui.ComboBox2, ui.ComboBox3, ui.ComboBox4}) c->setStyle(narrow);
    // Every entry shows the list's one picture.
    ui.ListBox1->SetPictures({listPicture()});
    // The OK button's caption is blue on any desktop.
    KeepFixedCaptionReadable(ui.ExplorerButton5);
    describeFields();
    guardFields();
    bindEvents();
}

void TEditForm::describeFields() {
    using F = EntryField;
    using In = EntryField::Input;
    const Handler mark = &TEditForm::Checkupd;
    const Handler name = &TEditForm::ChangeTestEdit;
    const Handler commit = &TEditForm::ChecksetStart;
    const Handler ahead = &TEditForm::Edit4Focusieren;
    const Handler back = &TEditForm::Edit5Focusieren;
    // clang-format off
        // control      edit                      member of the entry           max length         input         change enter    leave   click    spinner      its step
    fields_ = {{
        F{ui.Edit2,     ui.Edit2,                 &AnniversaryEntry::Surname,   MaxFreeTextLength, In::FreeText, name,  nullptr, commit, nullptr, nullptr,     nullptr},
        F{ui.Edit3,     ui.Edit3,                 &AnniversaryEntry::FirstName, MaxFreeTextLength, In::FreeText, name,  nullptr, commit, nullptr, nullptr,     nullptr},
        F{ui.ComboBox1, ui.ComboBox1->lineEdit(), &AnniversaryEntry::Kind,      MaxFreeTextLength, In::FreeText, mark,  mark,    commit, commit,  nullptr,     nullptr},
        F{ui.ComboBox2, ui.ComboBox2->lineEdit(), &AnniversaryEntry::Day,       MaxDayLength,      In::Date,     mark,  mark,    commit, commit,  nullptr,     nullptr},
        F{ui.ComboBox3, ui.ComboBox3->lineEdit(), &AnniversaryEntry::Month,     MaxMonthLength,    In::Date,     mark,  mark,    commit, commit,  nullptr,     nullptr},
        F{ui.ComboBox4, ui.ComboBox4->lineEdit(), &AnniversaryEntry::Year,      MaxYearLength,     In::Date,     mark,  mark,    commit, commit,  nullptr,     nullptr},
        F{ui.Edit4,     ui.Edit4,                 &AnniversaryEntry::DaysAhead, MaxDayCountLength, In::DayCount, mark,  mark,    commit, commit,  ui.UpDown1,  ahead},
        F{ui.Edit5,     ui.Edit5,                 &AnniversaryEntry::DaysBack,  MaxDayCountLength, In::DayCount, mark,  mark,    commit, commit,  ui.UpDown2,  back},
    }};
    // clang-format on
}

void TEditForm::guardFields() {
    const QString full = QStringLiteral("Der Eintrag ist voll: eine Zeile der Datei fasst höchstens 255 Zeichen.");
    const QString digits = QStringLiteral("Hier sind nur die Ziffern 0 bis 9, \"+\", \"-\" und \".\" erlaubt.");
    for (EntryField& f : fields_) {
        if (f.spinner) f.spinner->setBuddy(f.edit);
        auto* box = qobject_cast<QComboBox*>(f.control);
        if (box) new ComboStepper(box);
        f.guard = new FieldGuard(f.edit, box);
        f.guard->setMaxLength(static_cast<int>(f.maxLength));
        f.guard->setHintBeside(ui.Panel3);
        if (f.input == EntryField::Input::FreeText) {
            const QObject* edit = f.edit;
            f.guard->setGrowthCheck([this, edit](const QString& text) { return freeTextsFit(edit, text); }, full);
        } else if (f.input == EntryField::Input::DayCount) {
            f.guard->setAllowedCharacters(QStringLiteral("0123456789+-."), digits);
        }
        // The fields' grey is fixed, and so is the text on it, on a dark desktop too; a
        // disabled field keeps the texts it shows readable.
        for (QWidget* w : {f.control, static_cast<QWidget*>(f.edit)}) {
            FixTextOnFixedBase(w);
            QPalette p = w->palette();
            p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
            w->setPalette(p);
        }
    }
}

void TEditForm::bindEvents() {
    Bind(ui.ExplorerButton5, &QToolButton::clicked, this, &TEditForm::EditEnde);
    Bind(ui.ExplorerButton3, &QToolButton::clicked, this, &TEditForm::Abbruch);
    Bind(ui.ExplorerButton2, &QToolButton::clicked, this, &TEditForm::WebSeiteHinzu);
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TEditForm::WebSeiteWeg);
    Bind(ui.ListBox1, &TBitmapListView::itemSelectionChanged, this, &TEditForm::Selection);
    // The flat buttons take no focus, and Vor and Rück are no tab stops: these keys run
    // what the buttons and spinners run.
    BindKeys(this, {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)}, this, &TEditForm::WebSeiteHinzu);
    BindKeysToButton(ui.ListBox1, {QKeySequence(Qt::Key_Delete)}, ui.ExplorerButton1, Qt::WidgetShortcut);
    BindKeys(this,
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
              QKeySequence(Qt::CTRL | Qt::Key_S)},
             this, &TEditForm::EditEnde);
    BindKeys(this, {QKeySequence(Qt::Key_Escape)}, this, &TEditForm::Abbruch);
    BindKeys(this, {QKeySequence(Qt::ALT | Qt::Key_V)}, this, &TEditForm::Edit4Focusieren);
    BindKeys(this, {QKeySequence(Qt::ALT | Qt::Key_R)}, this, &TEditForm::Edit5Focusieren);
    for (const EntryField& f : fields_) {
        Bind(f.edit, &QLineEdit::textChanged, this, f.onChange);
        if (f.spinner) Bind(f.spinner, &UpDown::changing, this, f.onSpin);
    }

    // Entering, leaving and clicking controls, and the drop on the remove button. Whether a
    // drag may start needs no handler: the list's drags are switched on in the window
    // description, and the remove button starts none.
    for (const EntryField& f : fields_) {
        f.control->installEventFilter(this);
        if (f.edit != f.control) f.edit->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.ListBox1, ui.Panel1, ui.Panel2, ui.Panel3, ui.GroupBox1,
                                                      ui.GroupBox2, ui.ExplorerButton1})
        w->installEventFilter(this);
}

const TEditForm::EntryField* TEditForm::fieldOf(const QObject* watched, bool includingEdit) const {
    for (const EntryField& f : fields_)
        if (watched == f.control || (includingEdit && watched == f.edit)) return &f;
    return nullptr;
}

bool TEditForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // Only moves inside the window count: the window losing or regaining activation,
        // or a drop-down opening its list, leaves the focus where it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
            return TForm::eventFilter(watched, event);
        // An editable drop-down takes the focus itself: its line edit's focus events are
        // not the field's.
        const EntryField* field = fieldOf(watched, false);
        Handler handler = nullptr;
        if (field)
            handler = type == QEvent::FocusIn ? field->onEnter : field->onLeave;
        else if (watched == ui.ListBox1)
            handler = type == QEvent::FocusIn ? &TEditForm::Checkupd : &TEditForm::ChecksetStart;
        if (handler) RunHandler([this, handler] { (this->*handler)(); });
    } else if (type == QEvent::MouseButtonPress) {
        // A press on a drop-down's text counts as one on the drop-down. The panels and
        // group boxes commit too; the list and the remove button do not.
        if (const EntryField* field = fieldOf(watched, true)) {
            if (const Handler click = field->onClick) RunHandler([this, click] { (this->*click)(); });
        } else if (watched != ui.ListBox1 && watched != ui.ExplorerButton1) {
            RunHandler([this] { ChecksetStart(); });
        }
    } else if (watched == ui.ExplorerButton1) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            DragOverItem(static_cast<QDragMoveEvent*>(event));
            return true;
        }
        if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The question waits until the drag has ended.
            QTimer::singleShot(0, this, [this] { RunHandler([this] { WebSeiteDragWeg(); }); });
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TEditForm::DragOverItem(QDragMoveEvent* event) {
    // Every drop is welcome. It counts as a copy: after a move Qt's list would take the
    // dragged item out by itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QPixmap TEditForm::listPicture() const {
    // Drawn at the item height, pixel by pixel as the image list draws, so the list need
    // not scale it.
    const int h = ui.ListBox1->itemHeight();
    return ImageList1.Picture(0, QSize(h, h));
}

int TEditForm::selectedIndex() const { return ui.ListBox1->SelectedRow(); }

void TEditForm::selectRow(int row) { ui.ListBox1->SetCurrentRow(row); }

void TEditForm::Edit4Focusieren() { ui.Edit4->setFocus(Qt::OtherFocusReason); }

void TEditForm::Edit5Focusieren() { ui.Edit5->setFocus(Qt::OtherFocusReason); }
