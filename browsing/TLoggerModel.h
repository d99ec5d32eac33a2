// The logger grid's model: the calls store's shown calls (the folder in view) in the logger's
// columns, its display suspended while the store rebuilds them. Main thread only.
#pragma once

#include <vector>

#include "TDatasetModel.h"

class TCallsStore;

class TLoggerModel : public TDatasetModel {
    Q_OBJECT
public:
    explicit TLoggerModel(TCallsStore& calls, QObject* parent = nullptr);
    // The columns: title, field, width (0: the view's default).
    static std::vector<Column> LoggerColumns();
};
