// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor's lists and the data file: reading them at the opening, adding and
// removing entries, and the save with its merge when the window closes.
#include "core/datafilelock.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fieldrules.h"
#include "core/fileerror.h"
#include "core/mergedsave.h"
#include "ui/application.h"
#include "ui/busywait.h"
#include "ui/repaintsuspension.h"
#include "ui/warningbox.h"
#include "windows/editform.h"

namespace {

// The list text of a new entry until its name is committed.
constexpr std::string_view kNewItemText = "  ";

// Whether ParseEntryLine and FormatEntryLine give the line back as it is: eight fields in no
// more than 200 characters, which no cut can bite.
bool keptAsItIs(std::string_view line) {
    return line.size() <= MaxRemainderLength && std::count(line.begin(), line.end(), ';') == 7;
}

}  // namespace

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
