/*
 * Sets up a table view for a dataset model. Rows are fixed at one text line, and each column's
 * width is derived from its title, its sample value and its own or the header's default width.
 */
#include "TDatasetGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

int TDatasetGrid::DefaultWidth(const QTableView* view, const TDatasetModel::Column& column) {
    // The cell's and the header's margins and the sort indicator's room.
    constexpr int kPadding = 16;
    QFont bold = view->horizontalHeader()->font();
    bold.setBold(true);  // some styles draw titles bold
    const int title = QFontMetrics(bold).horizontalAdvance(column.Title) + kPadding;
    const int sample = column.Sample.isEmpty()
                           ? 0
                           : QFontMetrics(view->font()).horizontalAdvance(column.Sample) + kPadding;
    const int least = std::max(title, sample);
    // Example: a title needing 80 pixels with padding and a sample needing 120 give 120 against a
    // Width of 100. With a Width of 0 and a default section size of 100, the result is also 120.
    return column.Width > 0 ? std::max(column.Width, least)
                            : std::max(view->horizontalHeader()->defaultSectionSize(), least);
}

void TDatasetGrid::Attach(TDatasetModel* model, QTableView* view) {
    view->setModel(model);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels over the font's line height give the row its margins; Fixed mode stops the user
    // from resizing rows.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    for (size_t i = 0; i < model->Columns().size(); ++i)
        view->setColumnWidth(static_cast<int>(i), DefaultWidth(view, model->Columns()[i]));
}
