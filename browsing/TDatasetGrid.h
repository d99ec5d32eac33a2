// A grid (a table view) showing a dataset's model: the columns' default widths and the rows' look.
// Main thread only.
#pragma once

#include "TDatasetModel.h"

class QTableView;

class TDatasetGrid {
public:
    // Shows `model` in `view` with the columns' default widths: never narrower than the title or
    // the sample value at the view's font. Rows are one line high; longer texts end in an
    // ellipsis.
    static void Attach(TDatasetModel* model, QTableView* view);
    // The width a column takes by default in `view`.
    static int DefaultWidth(const QTableView* view, const TDatasetModel::Column& column);
};
