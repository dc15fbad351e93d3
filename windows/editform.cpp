// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor window. The fields show the entry at CurrentIndex; a commit writes
// them back into that entry's line, never into another one, whatever order the focus and
// selection events come in.
#include "windows/editform.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QTimer>

#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "core/mergedsave.h"
#include "ui/application.h"
#include "ui/busywait.h"
#include "ui/combostepper.h"
#include "ui/cp850text.h"
#include "ui/fieldguard.h"
#include "ui/fixedcolours.h"
#include "ui/keys.h"
#include "ui/repaintsuspension.h"
#include "ui/warningbox.h"

namespace {

// The list text of a new entry until its name is committed.
constexpr std::string_view kNewItemText = "  ";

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

QString fromFile(const std::string& bytes) { return cp850::toUnicode(bytes); }

// Whether ParseEntryLine and FormatEntryLine give the line back as it is: eight fields in no
// more than 200 characters, which no cut can bite.
bool keptAsItIs(std::string_view line) {
    return line.size() <= MaxRemainderLength && std::count(line.begin(), line.end(), ';') == 7;
}
std::string toFile(const QString& text) { return cp850::fromUnicode(text); }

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

void TEditForm::Fileupd() {
    const std::string path = dataFilePath_();
    listsChanging_ = true;
    selectRow(-1);
    // The lists of the last opening go before the file is read, not after: a large list
    // is then never held twice.
    ui.ListBox1->Clear();
    ListBox2.clear();
    baseLines_.clear();
    seenLines_.clear();
    listsChanging_ = false;
    CheckSet();
    state_.DatabaseChanged = false;
    loadFailed_ = false;
    ui.ExplorerButton2->setEnabled(true);

    PackedLines file;
    bool found = false;
    try {
        found = ReadEntryLines(path, file);
    } catch (const FileError&) {
        // Reported, and the window opens empty; nothing can be added, and nothing is
        // written from this opening: a save would replace the unreadable file.
        loadFailed_ = true;
        ui.ExplorerButton2->setEnabled(false);
        ReportError(std::current_exception());
        return;
    }
    if (!found) return;

    state_.FillingFields = true;
    listsChanging_ = true;
    {
        RepaintSuspension frozen(ui.ListBox1);
        SortEntryLines(file);
        ListBox2 = std::move(file);
        TBitmapListView::Filling filling(ui.ListBox1);
        std::string text;
        for (std::size_t i = 0; i < ListBox2.size(); ++i) {
            // The line is rebuilt from its fields, as showing it in the fields would: a
            // seven-field line gains its eighth field, a complete line comes out as it was.
            const std::string_view line = ListBox2[i];
            if (keptAsItIs(line)) {
                // Its first two fields are the surname and the first name.
                const std::size_t first = line.find(';');
                const std::size_t second = line.find(';', first + 1);
                text.assign(line.substr(0, second));
                text[first] = ' ';
            } else {
                const AnniversaryEntry e = ParseEntryLine(line);
                text = e.Surname + ' ' + e.FirstName;
                ListBox2.set(i, FormatEntryLine(e));
            }
            ui.ListBox1->AddItem(0, text);
        }
    }
    // No row is current either: the list would draw its focus frame on the first one, and
    // the first Down would then go to the second.
    ui.ListBox1->setCurrentIndex(QModelIndex());
    baseLines_ = ListBox2;
    seenLines_ = ListBox2;
    listsChanging_ = false;
    resetFields();
    state_.FillingFields = false;
}

void TEditForm::resetFields() {
    AnniversaryEntry e;
    e.Day = "01";
    e.Month = "01";
    e.Year = "1960";
    e.DaysAhead = "3";
    e.DaysBack = "1";
    showFields(e);
}

void TEditForm::showFields(const AnniversaryEntry& e) {
    for (EntryField& f : fields_) {
        f.storedBytes = e.*f.member;
        f.storedText = fromFile(f.storedBytes);
        f.guard->setTextUnchecked(f.storedText);
        // A text longer than its field shows its start, not its end.
        f.edit->setCursorPosition(0);
    }
}

AnniversaryEntry TEditForm::fieldEntry() const {
    // A field showing the text it was filled with gives back those very bytes, however
    // long they are; only what the user typed went through the field's width.
    AnniversaryEntry e;
    for (const EntryField& f : fields_) {
        const QString text = f.edit->text();
        e.*f.member = text == f.storedText ? f.storedBytes : toFile(text);
    }
    return e;
}

bool TEditForm::shownEntryDiffers() const {
    const int index = state_.CurrentIndex;
    if (!state_.EntryEdited || state_.FillingFields || index < 0 || index >= static_cast<int>(ListBox2.size()))
        return false;
    return FormatEntryLine(fieldEntry()) != ListBox2[static_cast<std::size_t>(index)];
}

bool TEditForm::freeTextsFit(const QObject* field, const QString& newText) const {
    std::size_t length[3] = {};  // surname, first name, kind
    std::size_t beyondWidths = 0;
    for (const EntryField& f : fields_) {
        const auto size = static_cast<std::size_t>(f.edit == field ? newText.size() : f.edit->text().size());
        if (f.member == &AnniversaryEntry::Surname)
            length[0] = size;
        else if (f.member == &AnniversaryEntry::FirstName)
            length[1] = size;
        else if (f.member == &AnniversaryEntry::Kind)
            length[2] = size;
        else if (size > f.maxLength)
            beyondWidths += size - f.maxLength;  // a longer stored text takes its room too
    }
    return FreeTextsFit(length[0], length[1], length[2] + beyondWidths);
}

void TEditForm::Selection() {
    if (listsChanging_) return;
    // Should a selection ever move while a field still holds edits of the shown entry,
    // they go into that entry before the fields show the next one.
    if (ui.Panel3->isAncestorOf(focusWidget())) ChecksetStart();
    state_.CurrentIndex = selectedIndex();
    state_.FillingFields = true;
    CheckSet();
}

void TEditForm::setEntryControlsEnabled(bool enabled) {
    for (const EntryField& f : fields_) {
        f.control->setEnabled(enabled);
        if (f.spinner) f.spinner->setEnabled(enabled);
    }
    ui.ExplorerButton1->setEnabled(enabled);
}

void TEditForm::CheckSet() {
    state_.CurrentIndex = selectedIndex();
    if (state_.CurrentIndex == -1) {
        setEntryControlsEnabled(false);
    } else {
        setEntryControlsEnabled(true);
        DatenDroesel();
    }
    state_.NameEdited = false;
    state_.FillingFields = false;
}

void TEditForm::DatenDroesel() {
    const AnniversaryEntry e = ParseEntryLine(ListBox2.at(static_cast<std::size_t>(state_.CurrentIndex)));
    showFields(e);
    // The spinners follow the stored day counts, but leave their fields as stored: a 45 is
    // shown as 45 and kept until the user types or steps.
    for (const EntryField& f : fields_)
        if (f.spinner) f.spinner->setPosition(ReadNumber(e.*f.member), UpDown::KeepBuddyText);
}

void TEditForm::Checkupd() { state_.EntryEdited = true; }

void TEditForm::ChangeTestEdit() {
    state_.NameEdited = true;
    state_.EntryEdited = true;
}

void TEditForm::ChecksetStart() {
    if (!state_.EntryEdited || state_.FillingFields) return;
    const int index = state_.CurrentIndex;
    if (index >= 0 && index < ui.ListBox1->Count()) {
        state_.DatabaseChanged = true;
        if (state_.NameEdited) {
            RepaintSuspension frozen(ui.ListBox1);
            ui.ListBox1->SetItemText(index, toFile(ui.Edit2->text() + QLatin1Char(' ') + ui.Edit3->text()));
            state_.NameEdited = false;
        }
        ListBox2.set(static_cast<std::size_t>(index), FormatEntryLine(fieldEntry()));
    }
    state_.FillingFields = false;
    state_.EntryEdited = false;
}

void TEditForm::WebSeiteHinzu() {
    ChecksetStart();
    state_.DatabaseChanged = true;
    state_.FillingFields = true;
    resetFields();
    listsChanging_ = true;
    {
        RepaintSuspension frozen(ui.ListBox1);
        ui.ListBox1->AddItem(0, kNewItemText);
        ListBox2.push_back(FormatEntryLine(fieldEntry()));
        const int row = ui.ListBox1->Count() - 1;
        selectRow(row);
        state_.CurrentIndex = row;
    }
    listsChanging_ = false;
    CheckSet();
    ui.Edit2->setFocus(Qt::OtherFocusReason);
}

void TEditForm::WebSeiteWeg() { WebSeiteLoeschen(); }

void TEditForm::WebSeiteDragWeg() { WebSeiteLoeschen(); }

void TEditForm::WebSeiteLoeschen() {
    const QString question = QStringLiteral("Soll der Eintrag   ") + ui.Edit2->text() + QLatin1Char(' ') +
                             ui.Edit3->text() + QStringLiteral("   wirklich gelöscht werden ?");
    if (!AskWarning(this, question)) return;
    state_.CurrentIndex = selectedIndex();
    if (state_.CurrentIndex != -1) {
        state_.DatabaseChanged = true;
        state_.FillingFields = true;
        const int row = state_.CurrentIndex;
        listsChanging_ = true;
        {
            RepaintSuspension frozen(ui.ListBox1);
            ListBox2.erase(static_cast<std::size_t>(row));
            ui.ListBox1->RemoveItem(row);
            selectRow(row > 0 ? row - 1 : (ui.ListBox1->Count() > 0 ? 0 : -1));
        }
        listsChanging_ = false;
    }
    CheckSet();
}

namespace {

// The lines of the file as the editor holds them after opening it: in order, each rebuilt
// from its fields.
PackedLines fileInEditorForm(const DataFileLock& held) {
    PackedLines lines;
    ReadEntryLines(held, lines);
    SortEntryLines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!keptAsItIs(lines[i])) lines.set(i, FormatEntryLine(ParseEntryLine(lines[i])));
    return lines;
}

}  // namespace

bool TEditForm::ShowSaven() {
    const std::string path = dataFilePath_();
    if (loadFailed_)
        throw FileError("Die Datei \"" + path +
                        "\" konnte beim Öffnen nicht gelesen werden und wird nicht überschrieben.");
    // While another writer holds the lock the window says so and is drawn, and takes no input.
    BusyWait busy(ui.Panel1, QRect(8, 4, 540, 26),
                  QStringLiteral("Die Datei wird gerade anderswo gespeichert; der Editor wartet darauf …"));
    MergedSaveHooks hooks;
    hooks.readFile = &fileInEditorForm;
    hooks.consent = [this](const std::string& question) { return AskWarning(this, QString::fromStdString(question)); };
    hooks.stillWaiting = [&] { busy.stillWaiting(); };
    const MergedSave result = SaveWithMerge(path, baseLines_, ListBox2, seenLines_, hooks);
    if (!result.saved) return false;
    // The file now holds the lists: from here on its lines are the ones compared.
    baseLines_ = result.merged ? ListBox2 : result.written;
    seenLines_ = result.written;
    state_.DatabaseChanged = false;
    const std::string said = DescribeMergedSave(path, result);
    if (!said.empty()) ShowNotice(this, QString::fromStdString(said));
    return true;
}

void TEditForm::EditClose(bool& canClose) {
    // What the fields show when the window closes is what is saved, also when no focus move
    // inside the window committed it (it was typed after the window became active again).
    if (shownEntryDiffers()) ChecksetStart();
    if (!state_.DatabaseChanged) return;
    // Refused until the save has gone through: a failed save leaves the window open.
    canClose = false;
    ChecksetStart();
    if (!ShowSaven()) return;
    canClose = true;
    state_.DatabaseChanged = false;
}

void TEditForm::SavePendingChanges() {
    if (!isVisible()) return;
    bool canClose = true;
    EditClose(canClose);
}

void TEditForm::EditEnde() { close(); }

void TEditForm::Abbruch() {
    if (state_.DatabaseChanged || shownEntryDiffers()) {
        if (!AskWarning(this, QStringLiteral("Soll der Datenbank-Editor, OHNE zu speichern, geschlossen werden ?")))
            return;
        state_.DatabaseChanged = false;
        state_.EntryEdited = false;  // the edit in the fields goes too
    }
    close();
}

void TEditForm::Edit4Focusieren() { ui.Edit4->setFocus(Qt::OtherFocusReason); }

void TEditForm::Edit5Focusieren() { ui.Edit5->setFocus(Qt::OtherFocusReason); }
