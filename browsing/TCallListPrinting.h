// The File menu's "Print Setup...", "Print Preview" and "Print..." on the call list of the grid
// in view: the logger's Calls table of the selected folder, or the search result. One printer
// is kept for the run; on a machine with no printer installed it prints to a PDF file the user
// names. LinesPerPage is recomputed for the printer before each setup, print and preview. After
// a preview the grid's dataset and the grid are back on the record they were on.
// Threads: main thread only, but for the printing itself: once the dialogs are answered the
// pages are drawn on a worker thread (a TBackgroundJob, with its window and Cancel) onto the
// printer, which nothing else touches meanwhile (setup, preview and print wait for the job's
// end); each page's rows are read on the main thread in a step of their own. A PDF is written
// under a temporary name beside the chosen one and takes that name only when whole: a Cancel or
// a failure leaves no part of it (an earlier file of the name stays as it was). On a real
// printer a Cancel stops after the page being drawn; the print system still gets those pages.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "TBackgroundJob.h"
#include "TDatasetRows.h"
#include "TfmPrintDlg.h"

class ICallRows;
class QPrinter;
class QWidget;
class TCallListPrinter;
class TDatasetModel;
class TFolderTree;

class TCallListPrinting : public QObject {
    Q_OBJECT
public:
    // The grid in view.
    struct Target {
        TDatasetRows Dataset;            // not active: nothing to print
        TDatasetModel* Model = nullptr;  // its display is suspended while pages are drawn
        bool SearchDataset = false;      // the search result (its folder is a lookup field)
        ICallRows* Grid = nullptr;       // put back on its row afterwards; may be null
    };

    // `tree` names the logger's folders; `mainWindow` is hidden during the preview, which
    // takes its place and size, and is the dialogs' parent. Both outlive this.
    TCallListPrinting(const TFolderTree& tree, QWidget* mainWindow, QObject* parent = nullptr);
    ~TCallListPrinting() override;

    // Must be set: the grid in view.
    std::function<Target()> VisibleGrid;
    // The PDF file to print to when no printer is installed (empty: cancelled). A save dialog
    // unless set.
    std::function<QString()> ChoosePdfFile;

    QPrinter& Printer() { return *printer_; }
    // No printer is installed: "Print..." writes a PDF file.
    bool PrintsToFile() const;

    // The system's page setup dialog on the printer.
    void PrintSetup();
    // The preview of the grid's list; true when the user chose "Print" there (the list is then
    // printed as "Print..." prints it).
    bool PrintPreview();
    // The print dialog, then the pages chosen, printed by a job: returns once it has started
    // (printFinished() follows its end).
    void Print();
    // The printing running, if any.
    TBackgroundJob* Job() const { return job_; }

    // The pages a choice prints of a list of `pageCount` pages, and the total their footers
    // show (the "To:" number). Pages "From:" 5 "To:" 3 are pages 3 to 5, of 5.
    struct Range {
        int From = 1;
        int To = 0;
        int Total = 0;
    };
    static Range PagesOf(const TfmPrintDlg::Choice& choice, int pageCount);

    // Prints `range` of `list` with `copies`, into the PDF file `pdf` when printing to a file:
    // what Print does once its dialogs are answered. False when it could not start (a printing
    // running, or the PDF file not to be created: said to the user).
    bool StartPrint(std::shared_ptr<TCallListPrinter> list, const Range& range, int copies,
                    const QString& pdf);

signals:
    // A print has ended (a failure shown); `printed` is false on a failure or a Cancel.
    void printFinished(bool printed);

private:
    Target Visible() const;
    QString PrinterName() const;
    QString AskPdfFile() const;
    static void BackOnRecord(const Target& target, int recNo);

    const TFolderTree& tree_;
    QWidget* mainWindow_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<TBackgroundJob> job_;
};
