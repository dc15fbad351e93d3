// The results window and the check it runs.
#include "check/ausgabe.h"

#include "check/auswert.h"
#include "check/startmode.h"
#include "database/datafile.h"
#include "ui/application.h"
#include "ui/cp850text.h"
#include "ui/endprogram.h"
#include "ui/focusrequest.h"
#include "ui/repaintsuspension.h"

TAusgabe* Ausgabe = nullptr;

TAusgabe::TAusgabe(QWidget* parent)
    : TForm(parent),
      ImageList1({{QStringLiteral(":/pictures/heartarrow.svg"), QSize(32, 32)},
                  {QStringLiteral(":/pictures/exclamation.svg"), QSize(20, 20)}}),
      dataFilePath_(&DataFilePath),
      today_(SystemToday()) {
    ui.setupUi(this);
    PlaceFromBottomLeft(155, 73, 453);
    bindEvents();
}

void TAusgabe::bindEvents() {
    OnClose = [this](CloseAction& action) { AusgabeEnde(action); };
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TAusgabe::AusgabeClose);
}

void TAusgabe::clearLists() {
    ui.ListBox1->setCurrentRow(-1);
    ui.ListBox1->clear();
    ListBox2.clear();
}

void TAusgabe::ShowAusgabe() {
    const std::string path = dataFilePath_();
    clearLists();
    // Whether there is a file is the reading's own answer: a look beforehand can be out of
    // date by the time the file is opened (it would then pass for an empty one), and a
    // name that cannot even be looked up, such as a link to itself, is no missing file.
    EntryLines file = ReadEntryLines(path);
    if (!file.found) {
        if (StartCheck) EndProgram();
        return;
    }
    bool anyHit = false;
    {
        // Lifted at the end of the block even when evaluating fails, so a failed check
        // never leaves the list frozen.
        RepaintSuspension suspended(ui.ListBox1);
        ListBox2 = std::move(file.lines);
        // Both pictures are drawn once at the list's item size; every line shares them.
        const QSize square(ui.ListBox1->itemHeight(), ui.ListBox1->itemHeight());
        const QPixmap pictures[2] = {ImageList1.Picture(0, square), ImageList1.Picture(1, square)};
        // Line by line, so that the lines made before a date error stay in the list.
        AnniversaryEvaluation evaluation(today_, [&](const ResultLine& line) {
            const int n = line.PictureIndex == 0 ? 0 : 1;
            ui.ListBox1->AddItem(pictures[n], cp850::toUnicode(line.LineText));
        });
        for (const std::string& line : ListBox2) evaluation.addLine(line);
        evaluation.finish();
        anyHit = evaluation.anyHit();
    }
    if (StartCheck) {
        Auswert->hide();
        if (!anyHit) EndProgram();
        // Returns only when an error ended the modal show; the window then stays as in
        // normal mode.
        ShowModal();
    }
    show();
    PostFocusRequest(this);
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TAusgabe::AusgabeEnde(TForm::CloseAction&) {
    if (StartCheck) EndProgram();
}

void TAusgabe::AusgabeClose() {
    CloseFromHandler();
    if (StartCheck) EndProgram();
}
