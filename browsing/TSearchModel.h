// The search grid's model: the calls store's search result in the search grid's columns, with the
// folder's name from the Folder lookup, its display suspended while the store rebuilds the
// result. Main thread only.
#pragma once

#include <vector>

#include "TDatasetModel.h"

class TCallsStore;

class TSearchModel : public TDatasetModel {
    Q_OBJECT
public:
    explicit TSearchModel(TCallsStore& calls, QObject* parent = nullptr);
    // The columns: title, field, width (0: the view's default).
    static std::vector<Column> SearchColumns();
};
