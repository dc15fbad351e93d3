// The database editor window. The fields show the entry at CurrentIndex; a commit writes
// them back into that entry's line, never into another one, whatever order the focus and
// selection events come in.
#include "database/editform.h"

#include <QDropEvent>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QTimer>

#include "check/evaluation.h"
#include "database/fieldrules.h"
#include "ui/application.h"
#include "ui/cp850text.h"
#include "ui/fieldguard.h"
#include "ui/repaintsuspension.h"
#include "ui/warningbox.h"

namespace {

const QString kNewItemText = QStringLiteral("  ");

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
std::string toFile(const QString& text) { return cp850::fromUnicode(text); }

}  // namespace

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent)
    : TForm(parent), ImageList1({{QStringLiteral(":/pictures/editor-entry.svg"), QSize(32, 32)}}) {
    ui.setupUi(this);
    SetClientSize(622, 442);
    PlaceFromBottomLeft(85, 65, 470);
    ui.UpDown1->setBuddy(ui.Edit4);
    ui.UpDown2->setBuddy(ui.Edit5);
    ui.ComboBox1->lineEdit()->setMaxLength(static_cast<int>(MaxFreeTextLength));
    ui.ComboBox2->lineEdit()->setMaxLength(static_cast<int>(MaxDayLength));
    ui.ComboBox3->lineEdit()->setMaxLength(static_cast<int>(MaxMonthLength));
    ui.ComboBox4->lineEdit()->setMaxLength(static_cast<int>(MaxYearLength));
    auto* narrow = new NarrowArrowStyle;
    narrow->setParent(this);
    for (QComboBox* c : {ui.ComboBox2, ui.ComboBox3, ui.ComboBox4}) c->setStyle(narrow);
    guardFields();
    bindEvents();
}

void TEditForm::guardFields() {
    guardEdit2_ = new FieldGuard(ui.Edit2);
    guardEdit3_ = new FieldGuard(ui.Edit3);
    guardKind_ = new FieldGuard(ui.ComboBox1->lineEdit(), ui.ComboBox1);
    guardDay_ = new FieldGuard(ui.ComboBox2->lineEdit(), ui.ComboBox2);
    guardMonth_ = new FieldGuard(ui.ComboBox3->lineEdit(), ui.ComboBox3);
    guardYear_ = new FieldGuard(ui.ComboBox4->lineEdit(), ui.ComboBox4);
    guardEdit4_ = new FieldGuard(ui.Edit4);
    guardEdit5_ = new FieldGuard(ui.Edit5);
    const QString full = QStringLiteral("Der Eintrag ist voll: eine Zeile der Datei fasst höchstens 255 Zeichen.");
    for (FieldGuard* g : {guardEdit2_, guardEdit3_, guardKind_}) {
        const QObject* field = g->parent();
        g->setGrowthCheck([this, field](const QString& text) { return freeTextsFit(field, text); }, full);
    }
    const QString digits = QStringLiteral("Hier sind nur die Ziffern 0 bis 9, \"+\", \"-\" und \".\" erlaubt.");
    for (FieldGuard* g : {guardEdit4_, guardEdit5_}) g->setAllowedCharacters(QStringLiteral("0123456789+-."), digits);
}

void TEditForm::bindEvents() {
    OnSetupShow = [this] { Fileupd(); };
    OnCloseQuery = [this](bool& canClose) { EditClose(canClose); };
    Bind(ui.ExplorerButton5, &QToolButton::clicked, this, &TEditForm::EditEnde);
    Bind(ui.ExplorerButton3, &QToolButton::clicked, this, &TEditForm::Abbruch);
    Bind(ui.ExplorerButton2, &QToolButton::clicked, this, &TEditForm::WebSeiteHinzu);
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TEditForm::WebSeiteWeg);
    Bind(ui.ListBox1, &QListWidget::itemSelectionChanged, this, &TEditForm::Selection);
    Bind(ui.Edit2, &QLineEdit::textChanged, this, &TEditForm::ChangeTestEdit);
    Bind(ui.Edit3, &QLineEdit::textChanged, this, &TEditForm::ChangeTestEdit);
    for (QComboBox* c : {ui.ComboBox1, ui.ComboBox2, ui.ComboBox3, ui.ComboBox4})
        Bind(c, &QComboBox::editTextChanged, this, &TEditForm::Checkupd);
    Bind(ui.Edit4, &QLineEdit::textChanged, this, &TEditForm::Checkupd);
    Bind(ui.Edit5, &QLineEdit::textChanged, this, &TEditForm::Checkupd);
    Bind(ui.UpDown1, &UpDown::changing, this, &TEditForm::Edit4Focusieren);
    Bind(ui.UpDown2, &UpDown::changing, this, &TEditForm::Edit5Focusieren);

    // Entering, leaving and clicking controls, and the drop on the remove button. Whether a
    // drag may start needs no handler: the list's drags are switched on in the window
    // description, and the remove button starts none.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.ListBox1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.ComboBox1, ui.ComboBox2, ui.ComboBox3,
             ui.ComboBox4, ui.ComboBox1->lineEdit(), ui.ComboBox2->lineEdit(), ui.ComboBox3->lineEdit(),
             ui.ComboBox4->lineEdit(), ui.Panel1, ui.Panel2, ui.Panel3, ui.GroupBox1, ui.GroupBox2, ui.ExplorerButton1})
        w->installEventFilter(this);
}

bool TEditForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // Only moves inside the window count: the window losing or regaining activation,
        // or a drop-down opening its list, leaves the focus where it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
            return TForm::eventFilter(watched, event);
        if (type == QEvent::FocusIn) {
            if (watched == ui.ListBox1 || watched == ui.ComboBox1 || watched == ui.ComboBox2 ||
                watched == ui.ComboBox3 || watched == ui.ComboBox4 || watched == ui.Edit4 || watched == ui.Edit5)
                RunHandler([this] { Checkupd(); });
        } else if (watched == ui.ListBox1 || watched == ui.Edit2 || watched == ui.Edit3 || watched == ui.Edit4 ||
                   watched == ui.Edit5 || watched == ui.ComboBox1 || watched == ui.ComboBox2 ||
                   watched == ui.ComboBox3 || watched == ui.ComboBox4) {
            RunHandler([this] { ChecksetStart(); });
        }
    } else if (type == QEvent::MouseButtonPress) {
        if (watched != ui.ListBox1 && watched != ui.Edit2 && watched != ui.Edit3 && watched != ui.ExplorerButton1)
            RunHandler([this] { ChecksetStart(); });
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
    // Drawn at the item height once, so the list need not scale it for every entry.
    const int h = ui.ListBox1->itemHeight();
    return ImageList1.Picture(0, QSize(h, h));
}

int TEditForm::selectedIndex() const {
    const QList<QListWidgetItem*> selected = ui.ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ui.ListBox1->row(selected.first());
}

void TEditForm::selectRow(int row) {
    if (row < 0) {
        ui.ListBox1->setCurrentRow(-1);
        ui.ListBox1->clearSelection();
    } else {
        ui.ListBox1->setCurrentRow(row);
    }
}

void TEditForm::Fileupd() {
    const std::string path = dataFilePath_();
    listsChanging_ = true;
    selectRow(-1);
    listsChanging_ = false;
    CheckSet();
    state_.DatabaseChanged = false;
    loadFailed_ = false;
    ui.ExplorerButton2->setEnabled(true);

    EntryLines file;
    try {
        file = ReadEntryLines(path);
    } catch (const FileError&) {
        // Reported, and the window opens empty; nothing can be added, and nothing is
        // written from this opening: a save would replace the unreadable file.
        loadFailed_ = true;
        ui.ExplorerButton2->setEnabled(false);
        ui.ListBox1->clear();
        ListBox2.clear();
        ReportError(std::current_exception());
        return;
    }
    if (!file.found) {
        ui.ListBox1->clear();
        ListBox2.clear();
        return;
    }

    state_.FillingFields = true;
    listsChanging_ = true;
    {
        RepaintSuspension frozen(ui.ListBox1);
        ui.ListBox1->clear();
        ListBox2.clear();
        SortEntryLines(file.lines);
        ListBox2.reserve(file.lines.size());
        const QPixmap picture = listPicture();
        for (const std::string& line : file.lines) {
            // The line is rebuilt from its fields, as showing it in the fields would: a
            // seven-field line gains its eighth field, a complete line comes out as it was.
            const AnniversaryEntry e = ParseEntryLine(line);
            ui.ListBox1->AddItem(picture, fromFile(e.Surname) + QLatin1Char(' ') + fromFile(e.FirstName));
            ListBox2.push_back(FormatEntryLine(e));
        }
    }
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
    guardEdit2_->setTextUnchecked(fromFile(e.Surname));
    guardEdit3_->setTextUnchecked(fromFile(e.FirstName));
    guardKind_->setTextUnchecked(fromFile(e.Kind));
    guardDay_->setTextUnchecked(fromFile(e.Day));
    guardMonth_->setTextUnchecked(fromFile(e.Month));
    guardYear_->setTextUnchecked(fromFile(e.Year));
    guardEdit4_->setTextUnchecked(fromFile(e.DaysAhead));
    guardEdit5_->setTextUnchecked(fromFile(e.DaysBack));
}

AnniversaryEntry TEditForm::fieldEntry() const {
    AnniversaryEntry e;
    e.Surname = toFile(ui.Edit2->text());
    e.FirstName = toFile(ui.Edit3->text());
    e.Kind = toFile(ui.ComboBox1->currentText());
    e.Day = toFile(ui.ComboBox2->currentText().left(MaxDayLength));
    e.Month = toFile(ui.ComboBox3->currentText().left(MaxMonthLength));
    e.Year = toFile(ui.ComboBox4->currentText().left(MaxYearLength));
    e.DaysAhead = toFile(ui.Edit4->text());
    e.DaysBack = toFile(ui.Edit5->text());
    return e;
}

bool TEditForm::freeTextsFit(const QObject* field, const QString& newText) const {
    const auto length = [&](const QObject* f, const QString& current) {
        return static_cast<std::size_t>(f == field ? newText.size() : current.size());
    };
    return FreeTextsFit(length(ui.Edit2, ui.Edit2->text()), length(ui.Edit3, ui.Edit3->text()),
                        length(ui.ComboBox1->lineEdit(), ui.ComboBox1->currentText()));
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
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.ExplorerButton1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.ComboBox1,
                                         ui.ComboBox2, ui.ComboBox3, ui.ComboBox4, ui.UpDown1, ui.UpDown2})
        w->setEnabled(enabled);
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
    ui.UpDown1->setPosition(ReadNumber(e.DaysAhead), UpDown::KeepBuddyText);
    ui.UpDown2->setPosition(ReadNumber(e.DaysBack), UpDown::KeepBuddyText);
}

void TEditForm::Checkupd() { state_.EntryEdited = true; }

void TEditForm::ChangeTestEdit() {
    state_.NameEdited = true;
    state_.EntryEdited = true;
}

void TEditForm::ChecksetStart() {
    if (!state_.EntryEdited || state_.FillingFields) return;
    const int index = state_.CurrentIndex;
    if (index >= 0 && index < ui.ListBox1->count()) {
        state_.DatabaseChanged = true;
        if (state_.NameEdited) {
            RepaintSuspension frozen(ui.ListBox1);
            ui.ListBox1->item(index)->setText(ui.Edit2->text() + QLatin1Char(' ') + ui.Edit3->text());
            state_.NameEdited = false;
        }
        ListBox2[static_cast<std::size_t>(index)] = FormatEntryLine(fieldEntry());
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
        ui.ListBox1->AddItem(listPicture(), kNewItemText);
        ListBox2.push_back(FormatEntryLine(fieldEntry()));
        const int row = ui.ListBox1->count() - 1;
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
            ListBox2.erase(ListBox2.begin() + row);
            delete ui.ListBox1->takeItem(row);
            selectRow(row > 0 ? row - 1 : (ui.ListBox1->count() > 0 ? 0 : -1));
        }
        listsChanging_ = false;
    }
    CheckSet();
}

void TEditForm::ShowSaven() {
    if (loadFailed_)
        throw FileError("Die Datei \"" + dataFilePath_() +
                        "\" konnte beim Öffnen nicht gelesen werden und wird nicht überschrieben.");
    WriteEntryLines(dataFilePath_(), ListBox2);
    state_.DatabaseChanged = false;
}

void TEditForm::EditClose(bool& canClose) {
    if (!state_.DatabaseChanged) return;
    // Refused until the save has gone through: a failed save leaves the window open.
    canClose = false;
    ChecksetStart();
    ShowSaven();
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
    if (state_.DatabaseChanged) {
        if (!AskWarning(this, QStringLiteral("Soll der Datenbank-Editor, OHNE zu speichern, geschlossen werden ?")))
            return;
        state_.DatabaseChanged = false;
    }
    close();
}

void TEditForm::Edit4Focusieren() { ui.Edit4->setFocus(Qt::OtherFocusReason); }

void TEditForm::Edit5Focusieren() { ui.Edit5->setFocus(Qt::OtherFocusReason); }
