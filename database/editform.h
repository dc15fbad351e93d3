// The database editor window: every entry of the data file in a list, one entry at a time
// in fields; entries are changed, added and removed there, and closing saves them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/datafile.h"
#include "ui/form.h"
#include "ui/imagelist.h"
#include "ui_editform.h"

class FieldGuard;
class QDragMoveEvent;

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
    // One data line per entry, in the order of the visible list.
    const std::vector<std::string>& entryLines() const { return ListBox2; }

    // Where the data file is looked for; tests point the editor at a temporary folder.
    void SetDataFilePathSource(std::function<std::string()> source) { dataFilePath_ = std::move(source); }

    // For the end of the program: commits and saves pending changes as closing the window
    // does, without closing it. Throws FileError when the save fails; the changes stay.
    void SavePendingChanges();

    // Handlers, named as the window description binds them.
    void Fileupd();
    void Selection();
    void CheckSet();
    void DatenDroesel();
    void Checkupd();
    void ChangeTestEdit();
    void ChecksetStart();
    void WebSeiteHinzu();
    void WebSeiteWeg();
    void WebSeiteDragWeg();
    void WebSeiteLoeschen();
    void DragOverItem(QDragMoveEvent* event);
    void ShowSaven();
    void EditClose(bool& canClose);
    void EditEnde();
    void Abbruch();
    void Edit4Focusieren();
    void Edit5Focusieren();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEvents();
    void guardFields();
    int selectedIndex() const;
    void selectRow(int row);
    void setEntryControlsEnabled(bool enabled);
    void resetFields();
    void showFields(const AnniversaryEntry& entry);
    AnniversaryEntry fieldEntry() const;
    bool freeTextsFit(const QObject* field, const QString& newText) const;
    QPixmap listPicture() const;

    TImageList ImageList1;
    EditorState state_;
    // The hidden list: the data line of every entry, index for index with the visible list.
    // The sorted list that reads and writes the file is the one WriteEntryLines sorts.
    std::vector<std::string> ListBox2;
    std::function<std::string()> dataFilePath_ = &DataFilePath;
    bool loadFailed_ = false;  // the file exists but could not be read: it is never written
    bool listsChanging_ = false;
    FieldGuard* guardEdit2_ = nullptr;
    FieldGuard* guardEdit3_ = nullptr;
    FieldGuard* guardEdit4_ = nullptr;
    FieldGuard* guardEdit5_ = nullptr;
    FieldGuard* guardKind_ = nullptr;
    FieldGuard* guardDay_ = nullptr;
    FieldGuard* guardMonth_ = nullptr;
    FieldGuard* guardYear_ = nullptr;
};

extern TEditForm* EditForm;
