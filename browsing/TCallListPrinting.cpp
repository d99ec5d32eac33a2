/*
 * Drives printing of the visible call grid. Setup, preview and print each recompute lines per page
 * on the one printer first. Print builds a TCallListPrinter over the grid's dataset, asks the
 * print dialog (and, with no printer, a PDF file name) and hands the chosen page range to
 * StartPrint. StartPrint draws in a TBackgroundJob whose worker fills a shared PrintOutcome, which
 * the finished handler reads on its end. job_ is the shared guard: every entry point returns early
 * while it is set, and only the finished handler clears it.
 */
#include "TCallListPrinting.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <algorithm>

#include "BrowsingTexts.h"
#include "ICallRows.h"
#include "TCallListPrinter.h"
#include "TMessages.h"
#include "TPendingFile.h"
#include "TPreviewPages.h"
#include "TfmPreview.h"

TCallListPrinting::TCallListPrinting(const TFolderTree& tree, QWidget* mainWindow, QObject* parent)
    : QObject(parent),
      tree_(tree),
      mainWindow_(mainWindow),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The switch to PDF output happens once, at construction; PrintsToFile and PrinterName go by
    // that output format for the rest of the run.
    if (QPrinterInfo::availablePrinters().isEmpty()) printer_->setOutputFormat(QPrinter::PdfFormat);
}

// The job goes first: its worker draws onto the printer.
TCallListPrinting::~TCallListPrinting() {
    // job_ is a QPointer, so after the finished handler's deleteLater has run it reads null, and
    // this delete does nothing.
    delete job_;
}

bool TCallListPrinting::PrintsToFile() const {
    return printer_->outputFormat() == QPrinter::PdfFormat;
}

TCallListPrinting::Target TCallListPrinting::Visible() const {
    Target t = VisibleGrid ? VisibleGrid() : Target{};
    // An inactive dataset is swapped for a default TDatasetRows, so callers test only Active() on
    // the result; Model, SearchDataset and Grid are kept as given.
    if (!t.Dataset.Active()) t.Dataset = TDatasetRows();
    return t;
}

QString TCallListPrinting::PrinterName() const {
    // The print dialog shows this text in place of a printer name when the output is a PDF file.
    return PrintsToFile() ? QString(BrowsingTexts::kPdfPrinterName) : printer_->printerName();
}

QString TCallListPrinting::AskPdfFile() const {
    QString file = QFileDialog::getSaveFileName(
        mainWindow_, BrowsingTexts::kPdfFileCaption,
        QDir::home().filePath(BrowsingTexts::kDocumentTitle), BrowsingTexts::kPdfFilter);
    // A name without an extension gets ".pdf", so "calls" becomes "calls.pdf" while "calls.txt"
    // stays as typed; a cancelled dialog returns an empty name, which Print takes as a cancel.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += ".pdf";
    return file;
}

void TCallListPrinting::BackOnRecord(const Target& target, int recNo) {
    TDatasetRows set = target.Dataset;
    // recNo is 1-based and grid rows are 0-based, so record 1 is row 0. A number the dataset no
    // longer reaches, such as 5 when only 3 records are left, leaves the dataset and the grid
    // where they are.
    if (!set.Active() || recNo <= 0 || recNo > set.RecordCount()) return;
    set.SetRecNo(recNo);
    if (target.Grid) target.Grid->SetCurrentRow(recNo - 1);
}

TCallListPrinting::Range TCallListPrinting::PagesOf(const TfmPrintDlg::Choice& choice,
                                                    int pageCount) {
    // With All chosen, the range covers every page, but the footer total is still the dialog's
    // "To:" value.
    if (choice.All) return Range{1, pageCount, choice.To};
    // "From:" above "To:" means the same pages the other way round.
    const int from = std::min(choice.From, choice.To), to = std::max(choice.From, choice.To);
    return Range{from, to, to};
}

void TCallListPrinting::PrintSetup() {
    if (job_) return;
    // Computed before the dialog and again once it is accepted, since the dialog can change the
    // printer's page layout.
    TCallListPrinter::ComputeLinesPerPage(*printer_);
    QPageSetupDialog dialog(printer_.get(), mainWindow_);
    if (dialog.exec() == QDialog::Accepted) TCallListPrinter::ComputeLinesPerPage(*printer_);
}

void TCallListPrinting::Print() {
    if (job_) return;
    const Target target = Visible();
    if (!target.Dataset.Active()) return;
    TCallListPrinter::ComputeLinesPerPage(*printer_);
    // Held by a shared_ptr because the worker lambda keeps it beyond Print's return. Only the
    // logger's Calls table gets the folder tree, since the search result carries its folder as a
    // lookup field.
    auto list = std::make_shared<TCallListPrinter>(TCallListPrinter::Source{
        target.Dataset, target.Model, target.SearchDataset ? nullptr : &tree_});
    // The page count depends on the lines per page computed just above.
    const int pages = list->PageCount();
    if (pages == 0) return;  // an empty list: the menu items are off for it anyway

    TfmPrintDlg::Choice choice;
    {
        // The dialog is scoped so that it is gone before the file dialog opens and the job starts;
        // it shows the printer, orientation, font and page count.
        TfmPrintDlg dialog(PrinterName(),
                           printer_->pageLayout().orientation() == QPageLayout::Landscape,
                           TCallListPrinter::CanvasFont(), pages, mainWindow_);
        if (dialog.exec() != QDialog::Accepted) return;
        choice = dialog.Chosen();
    }
    QString file;
    if (PrintsToFile()) {
        // A set ChoosePdfFile replaces the save dialog; an empty name from either ends Print with
        // nothing started.
        file = ChoosePdfFile ? ChoosePdfFile() : AskPdfFile();
        if (file.isEmpty()) return;
    }
    StartPrint(std::move(list), PagesOf(choice, pages), choice.Copies, file);
}

namespace {

// What a print came to, handed from its worker to the main thread at its end.
struct PrintOutcome {
    bool Printed = false;
    QString Error;
};

}  // namespace

bool TCallListPrinting::StartPrint(std::shared_ptr<TCallListPrinter> list, const Range& range,
                                   int copies, const QString& pdf) {
    // StartPrint is public, so it repeats the guard rather than relying on Print's.
    if (job_) return false;
    std::shared_ptr<TPendingFile> pending;
    if (PrintsToFile()) {
        pending = std::make_shared<TPendingFile>(pdf);
        if (!pending->Create()) {
            ShowMessage(QString(BrowsingTexts::kPdfNotWritten).arg(pdf));
            return false;
        }
        // The printer writes to the pending file's temporary path; the chosen name is taken only
        // through Commit.
        printer_->setOutputFileName(pending->Path());
    }
    // The worker writes the outcome and the finished handler reads it; the shared_ptr keeps it
    // alive for both.
    auto outcome = std::make_shared<PrintOutcome>();
    auto* job = new TBackgroundJob(BrowsingTexts::kPrintingJob, this);
    job_ = job;
    // Clearing job_ allows setup, preview and print again. The printer's output name is reset from
    // the temporary path to the chosen file.
    connect(job, &TBackgroundJob::finished, this, [this, job, outcome, pending] {
        job->deleteLater();
        job_ = nullptr;
        if (pending) printer_->setOutputFileName(pending->Target());
        if (!outcome->Error.isEmpty()) ShowMessage(outcome->Error);
        emit printFinished(outcome->Printed);
    });
    job->Start(
        [list, range, copies, pending, outcome, printer = printer_.get()](TBackgroundJob& self) {
            QString error;
            bool printed = list->Print(*printer, range.From, range.To, range.Total, copies, &error,
                                       &self, pending ? pending->Target() : QString());
            // A print that drew every page still fails if the finished temporary file cannot take
            // the chosen name.
            if (printed && pending && !pending->Commit()) {
                printed = false;
                error = QString(BrowsingTexts::kPdfNotWritten).arg(pending->Target());
            }
            // Any failure or Cancel removes the temporary file, so only a committed print leaves a
            // file.
            if (!printed && pending) pending->Discard();
            outcome->Printed = printed;
            outcome->Error = error;
        });
    return true;
}

bool TCallListPrinting::PrintPreview() {
    if (job_) return false;
    const Target target = Visible();
    if (!target.Dataset.Active()) return false;
    // The record is noted before the pages are rendered and is restored by BackOnRecord after the
    // preview and any print started from it.
    const int recNo = target.Dataset.RecNo();
    TCallListPrinter::ComputeLinesPerPage(*printer_);
    TCallListPrinter list({target.Dataset, target.Model, target.SearchDataset ? nullptr : &tree_});
    TPreviewPages pages(list, *printer_);

    bool print = false;
    {
        TfmPreview preview(pages);
        // The main window is shown again on both paths, whether rendering failed or the preview
        // ran.
        if (mainWindow_) {
            preview.setGeometry(mainWindow_->geometry());
            mainWindow_->hide();
        }
        QString error;
        if (!pages.Render(&error)) {
            ShowMessage(error);
        } else {
            preview.exec();
            print = preview.PrintChosen();
        }
        if (mainWindow_) mainWindow_->show();
    }
    // Print runs its own dialogs with a fresh list, after the preview is gone. The return value
    // says only that "Print" was chosen, not that a print started.
    if (print) Print();
    BackOnRecord(target, recNo);
    return print;
}
