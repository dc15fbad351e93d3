// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor's fields and the entry at CurrentIndex: a commit writes them back into
// that entry's line, never into another one, whatever order the focus and selection events
// come in.
#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "ui/cp850text.h"
#include "ui/fieldguard.h"
#include "ui/repaintsuspension.h"
#include "windows/editform.h"

namespace {

QString fromFile(const std::string& bytes) { return cp850::toUnicode(bytes); }

std::string toFile(const QString& text) { return cp850::fromUnicode(text); }

}  // namespace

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
