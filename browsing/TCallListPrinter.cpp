/*
 * ReadPage gathers one page's cells on the main thread into a Page, and the const DrawPage lays
 * that Page out using fractions of the canvas size. Print loops over a page range: it reads each
 * page directly, or through job->OnMain when it runs on a job's worker; it starts a new printer
 * page between pages and reports progress. LinesPerPage is static and shared by every printer
 * object. ReadPage copies it into Page.Lines, so a page is spaced by the value it was read with.
 * Folder names come from a hash built once from the tree in the constructor.
 */
#include "TCallListPrinter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QStandardItem>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "BrowsingTexts.h"
#include "TBackgroundJob.h"
#include "TChannelTable.h"
#include "TDatasetModel.h"
#include "TFolderTree.h"

namespace {

// What a column shows.
enum class Content { Num, Channel, Date, Time, Duration, Direction, Folder, Dtmf, CallerId, Memo };

// On a page 4800 px wide, Memo starts at 0.77 × 4800 = 3696 px and is cut to 0.17 × 4800 = 816 px.
struct Column {
    const char* Caption;
    double Left;      // of the page width
    double MaxWidth;  // of the page width; 0: not limited
    Content Shows;
};

// The order here fixes the cell order: ReadPage appends one cell per column after Num, and
// DrawPage reads column c's cell at index c - 1.
constexpr Column kColumns[] = {
    {BrowsingTexts::kColumnNum, 0.05, 0, Content::Num},
    {BrowsingTexts::kColumnChannel, 0.09, 0.07, Content::Channel},
    {BrowsingTexts::kColumnDate, 0.17, 0.075, Content::Date},
    {BrowsingTexts::kColumnTime, 0.235, 0.085, Content::Time},
    {BrowsingTexts::kColumnDuration, 0.32, 0.07, Content::Duration},
    {BrowsingTexts::kColumnDirection, 0.39, 0.08, Content::Direction},
    {BrowsingTexts::kColumnFolder, 0.47, 0.1, Content::Folder},
    {BrowsingTexts::kColumnDtmf, 0.57, 0.1, Content::Dtmf},
    {BrowsingTexts::kColumnCallerId, 0.67, 0.1, Content::CallerId},
    {BrowsingTexts::kColumnMemo, 0.77, 0.17, Content::Memo},
};

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// Text with its top (not its baseline) at `top`.
void TextOut(QPainter& canvas, int x, int top, const QString& text) {
    // drawText puts the baseline at y, so the ascent is added to make `top` the text's top.
    canvas.drawText(x, top + canvas.fontMetrics().ascent(), text);
}

// The grid's display suspended for as long as this lives.
class DisplaySuspended {
public:
    // EndUpdate runs in the destructor, so the grid is resumed even when reading the dataset
    // throws.
    explicit DisplaySuspended(TDatasetModel* model) : model_(model) {
        if (model_) model_->BeginUpdate();
    }
    ~DisplaySuspended() {
        if (model_) model_->EndUpdate();
    }
    DisplaySuspended(const DisplaySuspended&) = delete;
    DisplaySuspended& operator=(const DisplaySuspended&) = delete;

private:
    TDatasetModel* model_;
};

QFont MakeFont(const QString& family, int pointSize, bool bold) {
    QFont font(family);
    // The style hint lets Qt's font matching pick a sans-serif face when the family is not
    // available.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

int FieldIndex(const TDatasetRows& set, const char* name) {
    return set.FieldNo(name);
}

}  // namespace

// Used until ComputeLinesPerPage first runs.
int TCallListPrinter::LinesPerPage = 70;

TCallListPrinter::TCallListPrinter(const Source& source)
    : source_(source), family_(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()) {
    if (source_.Tree)
        for (const QStandardItem* node : source_.Tree->Nodes())
            folders_.insert(TFolderTree::FolderId(node).trimmed(), node->text());
}

QFont TCallListPrinter::PrintFont(int pointSize, bool bold) {
    // Unlike Font, this asks for the system font again on every call instead of using family_.
    return MakeFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), pointSize,
                    bold);
}

QFont TCallListPrinter::CanvasFont() {
    return PrintFont(8);
}

int TCallListPrinter::LinesFor(int printableHeight, int textHeight) {
    if (textHeight <= 0) return 70;
    // Example: a height of 6600 with text 50 high gives 6600 × 0.85 / 60 = 93.5, rounded to 94.
    // The factor 0.85 matches the span that DrawPage spreads the rows over.
    return std::max(1, Round(printableHeight * 0.85 / (textHeight * 1.2)));
}

void TCallListPrinter::ComputeLinesPerPage(QPrinter& printer) {
    // Measured against the printer, so the text height is in the same device pixels as
    // printer.height().
    const QFontMetrics metrics(CanvasFont(), &printer);
    LinesPerPage = LinesFor(printer.height(), metrics.height());
}

int TCallListPrinter::PageCount(int records) {
    if (records <= 0) return 0;
    // Example: 141 records at 70 lines give 2 pages plus 1 for the remainder, so 3.
    return records / LinesPerPage + (records % LinesPerPage ? 1 : 0);
}

int TCallListPrinter::RecordCount() const {
    return source_.Dataset.RecordCount();
}

QString TCallListPrinter::Shorten(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QString t = text;
    // Each pass drops four characters and adds two, leaving the text two shorter. "ABCDEFGH"
    // becomes "ABCD..", then "AB.." and stops there even if it is still too wide.
    while (t.size() > 5 && metrics.horizontalAdvance(t) > maxWidth)
        t = t.left(t.size() - 4) + BrowsingTexts::kShortened;
    return t;
}

QFont TCallListPrinter::Font(int pointSize, bool bold) const {
    return MakeFont(family_, pointSize, bold);
}

void TCallListPrinter::DrawPage(QPainter& canvas, int page, int pageHeight, int pageWidth,
                                int total) {
    // The preview's path: the page is read with the grid suspended, then drawn.
    DrawPage(canvas, ReadPage(page, true), pageHeight, pageWidth, total);
}

void TCallListPrinter::DrawPage(QPainter& canvas, const Page& page, int pageHeight, int pageWidth,
                                int total) const {
    const double w = pageWidth, h = pageHeight;
    // A blank page.
    canvas.setPen(Qt::black);
    // Clears the whole canvas, since a preview bitmap may still hold the previous page.
    canvas.fillRect(QRect(0, 0, pageWidth, pageHeight), Qt::white);

    // The title, right-aligned, and the rule; the rule is about as thick as a screen pixel
    // whatever the canvas's resolution.
    canvas.setFont(Font(10));
    const QString title = BrowsingTexts::kPrintTitle;
    TextOut(canvas, Round(0.94 * w - canvas.fontMetrics().horizontalAdvance(title)),
            Round(0.0356 * h), title);
    // Integer division: a page 4960 wide gets a 6 px pen, and any page under 1600 wide gets 1 px.
    canvas.setPen(QPen(Qt::black, std::max(1, pageWidth / 800)));
    canvas.drawLine(Round(0.05 * w), Round(0.03215 * h), Round(0.94 * w), Round(0.03215 * h));
    canvas.setPen(Qt::black);

    canvas.setFont(Font(8, true));
    // Captions share the row origin y0, and the first row starts a full row step plus `below`
    // under it.
    for (const Column& c : kColumns) TextOut(canvas, Round(c.Left * w), Round(0.06 * h), c.Caption);

    // The rows.
    canvas.setFont(Font(8));
    const QFontMetrics metrics = canvas.fontMetrics();
    const int y0 = Round(0.06 * h);
    const int below = Round(0.0106 * h);
    // page.Lines rather than the current LinesPerPage, kept at least 1 so the division below
    // cannot be by zero.
    const int lines = std::max(1, page.Lines);
    for (int n = 1; n <= static_cast<int>(page.Rows.size()); ++n) {
        const QStringList& cells = page.Rows[static_cast<size_t>(n - 1)];
        // Example with h = 7000 and 70 lines: row 1's top is 85 + 420 + 74 = 579, and row 70's is
        // 5950 + 494 = 6444, above the footer at 6720.
        const int top = Round(n * 0.85 * h / lines) + y0 + below;
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            const Column& column = kColumns[c];
            // Page 2 at 70 lines numbers its rows 71 to 140; a missing cell gives an empty string.
            QString cell = c == 0 ? QString::number(page.First + n) : cells.value(int(c) - 1);
            if (column.MaxWidth > 0) cell = Shorten(cell, metrics, Round(column.MaxWidth * w));
            TextOut(canvas, Round(column.Left * w), top, cell);
        }
    }

    TextOut(canvas, Round(0.05 * w), Round(0.96 * h),
            QString(BrowsingTexts::kPageFooter).arg(page.Number).arg(total));
}

QString TCallListPrinter::FolderName(int row, int folderField) {
    if (folderField < 0) return QString();
    const QString text = QString::fromStdString(source_.Dataset.TextAt(row, folderField));
    // With a tree, an id not found among the folders gives an empty name.
    return source_.Tree ? folders_.value(text.trimmed()) : text;
}

TCallListPrinter::Page TCallListPrinter::ReadPage(int number, bool suspend) {
    Page page;
    page.Number = number;
    page.Lines = LinesPerPage;
    // The first row's index is derived from LinesPerPage, so pages read under different values can
    // overlap or skip rows.
    page.First = (number - 1) * LinesPerPage;
    // An empty dataset gives a page with no rows, which still draws its title, captions and
    // footer.
    if (RecordCount() == 0) return page;
    const TDatasetRows& set = source_.Dataset;
    const DisplaySuspended suspended(suspend ? source_.Model : nullptr);

    // Field numbers are looked up once per page. A negative number counts as a missing field and
    // gives empty cells.
    const int channelField = FieldIndex(set, "Channel");
    const int dateField = FieldIndex(set, "Date");
    const int timeField = FieldIndex(set, "startTime");
    const int durationField = FieldIndex(set, "duration");
    const int directionField = FieldIndex(set, "callDir");
    const int folderField = FieldIndex(set, source_.Tree ? "FolderId" : "Folder");
    const int dtmfField = FieldIndex(set, "dtmf");
    const int callerField = FieldIndex(set, "callerID");
    const int memoField = FieldIndex(set, "Memo");
    auto text = [&set](int row, int field) {
        return field < 0 ? QString() : QString::fromStdString(set.TextAt(row, field));
    };
    const TChannelTable& channels = TChannelTable::Instance();

    const int records = set.RecordCount();
    // Stops at the record count, so the last page may have fewer rows.
    for (int row = page.First; row < page.First + LinesPerPage && row < records; ++row) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(std::size(kColumns)) - 1);
        for (const Column& c : kColumns) {
            switch (c.Shows) {
                case Content::Num:
                    break;  // the running number is the page's to draw
                case Content::Channel: {
                    const int channel = channelField < 0 ? -1 : text(row, channelField).toInt();
                    // A channel number outside the table's capacity gives an empty cell instead of
                    // an index out of range.
                    cells << (channel >= 0 && channel < TChannelTable::kCapacity
                                  ? channels[channel].Tag
                                  : QString());
                    break;
                }
                case Content::Date:
                    cells << text(row, dateField);
                    break;
                case Content::Time:
                    cells << text(row, timeField);
                    break;
                case Content::Duration:
                    // "hh:nn:ss": the display form of the Calls table's time, the search
                    // result's text as it is.
                    cells << (durationField >= 0
                                  ? QString::fromStdString(set.DisplayTextAt(row, durationField))
                                  : QString());
                    break;
                case Content::Direction:
                    cells << text(row, directionField);
                    break;
                case Content::Folder:
                    cells << FolderName(row, folderField);
                    break;
                case Content::Dtmf:
                    cells << text(row, dtmfField);
                    break;
                case Content::CallerId:
                    cells << text(row, callerField);
                    break;
                case Content::Memo:
                    cells << text(row, memoField);
                    break;
            }
        }
        page.Rows.push_back(std::move(cells));
    }
    return page;
}

bool TCallListPrinter::Print(QPrinter& printer, int from, int to, int total, int copies,
                             QString* error, TBackgroundJob* job, const QString& pdfName) {
    printer.setDocName(BrowsingTexts::kDocumentTitle);
    // The copy count is set before the range check, so an empty range returns true with nothing
    // printed.
    printer.setCopyCount(copies);
    if (from > to) return true;
    // The message names the PDF file or the printer, depending on the output format.
    auto jobFailed = [&printer, error, &pdfName] {
        if (error)
            *error = printer.outputFormat() == QPrinter::PdfFormat
                         ? QString(BrowsingTexts::kPdfNotWritten)
                               .arg(pdfName.isEmpty() ? printer.outputFileName() : pdfName)
                         : QString(BrowsingTexts::kPrintNotStarted).arg(printer.printerName());
        return false;
    };
    // A page's rows: read here on the main thread, or by the job's main-thread step.
    auto read = [this, job](int page) -> std::optional<Page> {
        if (!job) return ReadPage(page);
        // OnMain runs ReadPage on the main thread; an empty result stands for Cancel.
        return job->OnMain<Page>([this, page] { return ReadPage(page); });
    };
    QPainter canvas;
    if (!canvas.begin(&printer)) return jobFailed();
    try {
        for (int page = from; page <= to; ++page) {
            const std::optional<Page> rows = read(page);
            if (!rows) {  // cancelled
                canvas.end();
                if (error) error->clear();
                return false;
            }
            // QPainter::begin already opened the first page, so newPage is called only between
            // pages.
            if (page > from && !printer.newPage())
                throw std::runtime_error(BrowsingTexts::kNewPageFailed);
            DrawPage(canvas, *rows, printer.height(), printer.width(), total);
            // Progress counts pages done within the range, e.g. pages 3 to 5 report 1, 2, 3 of 3.
            if (job) job->Report(page - from + 1, to - from + 1);
        }
    } catch (const std::exception& e) {
        // The dataset's errors from ReadPage and a failed newPage end up here; the painter is
        // ended first so the job closes.
        canvas.end();
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    // end() failing means the job was not completed, reported like a failed begin.
    if (!canvas.end()) return jobFailed();
    return true;
}
