// TVolgaDataset: the rows for grids (a field's value in a visible row) and the exports to text
// and XML.
#include "TVolgaDataset.h"

#include <algorithm>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "TVolgaXMLConverter.h"

// ---------------------------------------------------------------------------------------------
// Rows for grids and exports

void TVolgaDataset::RowCalc(int row, CalcArea& area) {
    // The row is not range-checked here; callers check it first.
    ComputeCalcFields(visible_[static_cast<size_t>(row)]->Data, area);
}

// Runs `read` on one field as if `row` were current, computing calculated fields only when that
// field is calculated, then restores the overrides.
template <typename Read>
auto TVolgaDataset::ReadAt(int row, int fieldIndex, Read read) {
    CalcArea area;
    if (fields_[static_cast<size_t>(fieldIndex)]->Calculated()) RowCalc(row, area);
    const TVolgaRecordView savedRead = readOverride_;
    CalcArea* savedCalc = calcOverride_;
    // Pointing reads at the row's stored data leaves the current record and the state as they
    // were.
    readOverride_ = visible_[static_cast<size_t>(row)]->Data;
    calcOverride_ = &area;
    auto result = read(*fields_[static_cast<size_t>(fieldIndex)]);
    readOverride_ = savedRead;
    calcOverride_ = savedCalc;
    return result;
}

TVolgaValue TVolgaDataset::ValueAt(int row, int fieldIndex) {
    // An out-of-range row yields an empty value; TextAt and DisplayTextAt give empty text in the
    // same case.
    if (row < 0 || row >= RecordCount()) return TVolgaValue();
    return ReadAt(row, fieldIndex, [](TVolgaDataField& f) { return f.Value(); });
}

std::string TVolgaDataset::TextAt(int row, int fieldIndex) {
    if (row < 0 || row >= RecordCount()) return std::string();
    return ReadAt(row, fieldIndex, [](TVolgaDataField& f) { return f.AsString(); });
}

std::string TVolgaDataset::DisplayTextAt(int row, int fieldIndex) {
    if (row < 0 || row >= RecordCount()) return std::string();
    return ReadAt(row, fieldIndex, [](TVolgaDataField& f) { return f.DisplayText(); });
}

// Calls `each` once per visible row with that row made readable through the overrides, restoring
// them afterwards even when `each` throws.
void TVolgaDataset::ForEachRecord(const std::function<void(int index, int total)>& each) {
    CheckActive();
    const bool anyCalc = calcCount_ > 0;
    const TVolgaRecordView savedRead = readOverride_;
    CalcArea* savedCalc = calcOverride_;
    // One area is reused for every row and refilled only when calculated fields exist.
    CalcArea area;
    const int total = RecordCount();
    try {
        for (int row = 0; row < total; ++row) {
            if (anyCalc) RowCalc(row, area);
            readOverride_ = visible_[static_cast<size_t>(row)]->Data;
            calcOverride_ = &area;
            each(row, total);
        }
    } catch (...) {
        readOverride_ = savedRead;
        calcOverride_ = savedCalc;
        throw;
    }
    readOverride_ = savedRead;
    calcOverride_ = savedCalc;
}

// Writes a header of field labels and then one line per visible row, with CRLF line ends, into one
// string written to the file at the end.
void TVolgaDataset::ExportToText(const std::string& fileName, char separator) {
    CheckActive();
    PostPendingEdit();
    std::string out;
    // A value goes as it is with the tab, else quoted with inner quotes doubled: `open` starts
    // it and gives where its text begins, `close` ends it.
    const bool quoted = separator != '\t';
    // With tab separators values are written bare, and quotes inside them are left as they are.
    auto open = [&out, quoted]() {
        if (quoted) out += '"';
        return out.size();
    };
    auto close = [&out, quoted](size_t from) {
        if (!quoted) return;
        // Only text from the first quote on is rewritten: He said "hi" becomes "He said ""hi""".
        const size_t q = out.find('"', from);
        if (q != std::string::npos) {
            const std::string tail = out.substr(q);
            out.resize(q);
            for (char c : tail) {
                out += c;
                if (c == '"') out += '"';
            }
        }
        out += '"';
    };
    std::vector<TVolgaDataField*> cols;
    for (const auto& f : fields_)
        if (f->Calculated() || !IsBlobType(f->stored_->DataType)) cols.push_back(f.get());
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) out += separator;
        const size_t from = open();
        out += cols[i]->Label();
        close(from);
    }
    out += "\r\n";
    int lastPercent = -1;
    ForEachRecord([&](int index, int total) {
        // The reservation is made once, on the first row, guessing about 14 bytes per value plus 2
        // per line.
        if (index == 0) out.reserve(out.size() + static_cast<size_t>(total) * (cols.size() * 14 + 2));
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i) out += separator;
            const size_t from = open();
            cols[i]->AppendText(out);
            close(from);
        }
        out += "\r\n";
        if (OnCallback) {
            // Rounds to the nearest percent: with 3 rows the values are 33, 67 and 100; max(1,
            // total) keeps the divisor above zero.
            const int percent = static_cast<int>((static_cast<int64_t>(index + 1) * 100 + total / 2) / std::max(1, total));
            if (percent != lastPercent) {
                lastPercent = percent;
                NotifyCallback(percent);
            }
        }
    });
    // The database's environment is used if it has one, otherwise the default.
    TVolgaEnv* env = (database_ && database_->Env) ? database_->Env : TVolgaEnv::Default();
    std::string error;
    if (!env->WriteFileAtomic(fileName, out, error))
        throw EVolgaError(VolgaFormat("Cannot create file \"%s\". %s", fileName.c_str(), error.c_str()));
}

void TVolgaDataset::ExportToXML(const std::string& fileName, const std::string& encoding) {
    // Does not require an active dataset; a pending edit is posted only when it is active.
    if (Active()) PostPendingEdit();
    TVolgaXMLConverter converter;
    converter.Dataset = this;
    // An empty dataset name leaves the converter's own origin in place.
    if (!Name.empty()) converter.Origin = Name;
    converter.Encoding = encoding;
    // Adapts the dataset callback to the converter's single-argument form.
    if (OnCallback) converter.OnCallback = [this](int percent) { OnCallback(*this, percent); };
    converter.Run(fileName);
}
