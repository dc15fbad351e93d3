// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor window: every entry of the data file in a list, one entry at a time
// in fields; entries are changed, added and removed there, and closing saves them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/datalocation.h"
#include "core/entryfields.h"
#include "core/packedlines.h"
#include "ui/form.h"
#include "ui/imagelist.h"
#include "ui_editform.h"

struct EntryMerge;
class FieldGuard;
class QDragMoveEvent;
class QLineEdit;
class UpDown;

class TEditForm : public TForm {
    Q_OBJECT

public:
    // The editor's own state; see ChecksetStart for how the flags work together.
    struct EditorState {
        int CurrentIndex = -1;         // the entry the fields show; -1: none
        bool EntryEdited = false;      // a field of that entry was entered or changed since its last commit
        bool NameEdited = false;       // its surname or first name changed: the list text must follow
        bool DatabaseChanged = false;  // the lists hold changes the file has not got
        bool FillingFields = false;    // the editor itself is filling the fields: no commits
    };

    explicit TEditForm(QWidget* parent = nullptr);

    Ui::TEditForm ui;

    const EditorState& state() const { return state_; }
    // One data line per entry, in the order of the visible list (a copy).
    std::vector<std::string> entryLines() const { return ListBox2.toVector(); }

    // Where the data file is looked for; tests point the editor at a temporary folder.
    void SetDataFilePathSource(std::function<std::string()> source) { dataFilePath_ = std::move(source); }

    // For the end of the program: commits and saves pending changes as closing the window
    // does, without closing it. Throws FileError when the save fails; the changes stay.
    void SavePendingChanges();

    // Handlers, named as the window description binds them. The fields are Edit2 (surname),
    // Edit3 (first name), ComboBox1 to ComboBox4 (kind, day, month, year), Edit4 (days
    // ahead) and Edit5 (days back); ListBox1 is the visible list of names.
    void Fileupd();           // set-up: reads the data file into both lists, no entry current
    void Selection();         // the list's selection moved: commits the fields, shows the new entry
    void CheckSet();          // enables the fields for the current entry (or disables them) and fills them
    void DatenDroesel();      // fills the fields and spinners from the current entry's data line
    void Checkupd();          // a field was entered or changed: the entry counts as edited
    void ChangeTestEdit();    // a name field changed: edited, and the list's text must follow
    void ChecksetStart();     // commits an edited entry from the fields into both lists
    void WebSeiteHinzu();     // the add button (Insert, Ctrl+N): a new empty entry at the end, the cursor in it
    void WebSeiteWeg();       // the remove button (or Delete in the list): asks, then removes
    void WebSeiteDragWeg();   // an entry dropped on the remove button: asks, then removes
    void WebSeiteLoeschen();  // asks "wirklich gelöscht werden ?" and removes the current entry
    void DragOverItem(QDragMoveEvent* event);  // a drag over the remove button: it takes the drop
    // Saves the lists, merged with what other programs saved since the window read the
    // file; false when the user chose not to overwrite their changes (nothing is written).
    bool ShowSaven();
    void EditClose(bool& canClose);  // close query: commits and saves; a failed save keeps the window open
    void EditEnde();                 // the OK button (Ctrl+S, Ctrl+Enter): closes, which saves
    void Abbruch();                  // the cancel button (Escape): asks where changes would go, then closes unsaved
    void Edit4Focusieren();          // Alt+V and the days-ahead spinner: the focus to Edit4
    void Edit5Focusieren();          // Alt+R and the days-back spinner: the focus to Edit5

protected:
    void build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (TEditForm::*)();

    // One of the eight fields that show an entry, with everything the editor does with it.
    struct EntryField {
        QWidget* control;  // takes the focus and the clicks: the edit field or the drop-down
        QLineEdit* edit;   // holds the text (a drop-down's own line edit)
        std::string AnniversaryEntry::*member;
        std::size_t maxLength;  // for what the user types; a longer stored text is kept
        enum class Input { FreeText, Date, DayCount } input;
        Handler onChange;  // its text changed, typed or put in
        Handler onEnter;   // the focus came into it from inside the window; nullptr: nothing
        Handler onLeave;   // the focus left it for another control of the window
        Handler onClick;   // a mouse press on it; nullptr: nothing
        UpDown* spinner;   // the spinner tied to it, or nullptr
        Handler onSpin;    // the spinner is about to step
        FieldGuard* guard = nullptr;
        // The stored text the field was last filled with, as bytes and as shown: while the
        // field shows it unchanged, the entry keeps those bytes.
        std::string storedBytes{};
        QString storedText{};
    };

    void describeFields();
    void guardFields();
    void bindEvents();
    const EntryField* fieldOf(const QObject* watched, bool includingEdit) const;
    int selectedIndex() const;
    void selectRow(int row);
    void setEntryControlsEnabled(bool enabled);
    void resetFields();
    void showFields(const AnniversaryEntry& entry);
    AnniversaryEntry fieldEntry() const;
    bool shownEntryDiffers() const;
    bool freeTextsFit(const QObject* field, const QString& newText) const;
    QPixmap listPicture() const;

    TImageList ImageList1;
    EditorState state_;
    // The hidden list: the data line of every entry, index for index with the visible list.
    // The sorted list that reads and writes the file is the one WriteEntryLines sorts.
    PackedLines ListBox2;
    std::function<std::string()> dataFilePath_ = &DataFilePath;
    bool loadFailed_ = false;  // the file exists but could not be read: it is never written
    // Where the lists last met the file (its opening or the last save): the lists then and
    // the file's lines then (in the lists' form). A save applies the lists' changes since
    // to the file as it is by then (see SaveWithMerge).
    // Both share their bytes with ListBox2 as long as the lines are the same.
    PackedLines baseLines_;
    PackedLines seenLines_;
    bool listsChanging_ = false;
    // The fields in the order of the entry's members: Edit2, Edit3, ComboBox1 to ComboBox4,
    // Edit4, Edit5.
    std::array<EntryField, 8> fields_;
};

extern TEditForm* EditForm;
