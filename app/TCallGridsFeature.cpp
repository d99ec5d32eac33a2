/*
 * Counts rows through the view's model and reads the file name from the dataset row under the
 * view's current index.
 */
#include "TCallGridsFeature.h"

#include <QAbstractItemView>

int TCallGridsFeature::RecordCount(Grid grid) const {
    const QAbstractItemView& view = grid == Grid::Logger ? logger_ : search_;
    return view.model() ? view.model()->rowCount() : 0;
}

QString TCallGridsFeature::CurrentFileName(Grid grid) const {
    const TDatasetRows& set = grid == Grid::Logger ? calls_ : result_;
    const QAbstractItemView& view = grid == Grid::Logger ? logger_ : search_;
    if (!set.Active()) return QString();
    const int row = view.currentIndex().row();
    const int field = set.FieldNo("fileName");
    // No current index gives row -1, and a dataset without fileName gives field -1; either yields
    // an empty name.
    if (row < 0 || row >= set.RecordCount() || field < 0) return QString();
    return QString::fromStdString(set.TextAt(row, field));
}
