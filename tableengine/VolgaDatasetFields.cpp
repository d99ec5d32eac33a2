// TVolgaDataset: the field objects (persistent, calculated and lookup fields), where their reads
// and writes go, and the calculated fields.
#include "TVolgaDataset.h"

#include <algorithm>
#include <memory>

#include "EVolgaError.h"
#include "VolgaText.h"

// ---------------------------------------------------------------------------------------------
// Fields

TVolgaDataField& TVolgaDataset::AddDataField(const std::string& name) {
    // Type and size stay unknown here; BindFields copies them from the table field of the same
    // name.
    persistent_.push_back(
        std::make_unique<TVolgaDataField>(this, name, TFieldType::ftUnknown, 0, TFieldKind::fkData));
    // Once a data field is declared, BindFields uses only the declared fields and no longer
    // creates one for each table column.
    hasPersistentData_ = true;
    return *persistent_.back();
}

TVolgaDataField& TVolgaDataset::AddCalcField(const std::string& name, TFieldType type, int size) {
    // Does not set hasPersistentData_, so calculated fields alone leave all table columns bound
    // automatically.
    persistent_.push_back(
        std::make_unique<TVolgaDataField>(this, name, type, size, TFieldKind::fkCalculated));
    return *persistent_.back();
}

TVolgaDataField& TVolgaDataset::AddLookupField(const std::string& name, TFieldType type, int size,
                                               const std::string& keyFields,
                                               TVolgaDataset* lookupDataSet,
                                               const std::string& lookupKeyFields,
                                               const std::string& lookupResultField) {
    // The key, dataset and result names are read by ComputeCalcFields, which writes the first
    // lookup result into this field's calculated slot.
    persistent_.push_back(
        std::make_unique<TVolgaDataField>(this, name, type, size, TFieldKind::fkLookup));
    TVolgaDataField& f = *persistent_.back();
    f.KeyFields = keyFields;
    f.LookupDataSet = lookupDataSet;
    f.LookupKeyFields = lookupKeyFields;
    f.LookupResultField = lookupResultField;
    return f;
}

void TVolgaDataset::BindFields() {
    // Rebuilds fields_ from scratch, numbering the calculated slots from zero again.
    fields_.clear();
    calcCount_ = 0;
    // Ties a field to its stored column: the declared type and size come from the column, and
    // numeric columns are right-aligned.
    auto bindStored = [&](TVolgaDataField& df, const TVolgaField* sf) {
        df.stored_ = sf;
        df.DataType = DeclaredTypeOf(sf->DataType);
        df.Size = sf->Size;
        if (sf->Numeric) df.Alignment = TFieldAlignment::taRightJustify;
    };
    std::vector<TVolgaDataField*> order;
    // With declared data fields, fields_ follows the declaration order; otherwise one field per
    // table column in table order, followed by the calculated fields.
    if (hasPersistentData_) {
        for (auto& p : persistent_) order.push_back(p.get());
    } else {
        for (int i = 0; i < cursor_->FieldCount(); ++i) {
            const TVolgaField* sf = cursor_->Field(i);
            fields_.push_back(std::make_unique<TVolgaDataField>(this, sf->Name, TFieldType::ftUnknown,
                                                                0, TFieldKind::fkData));
            bindStored(*fields_.back(), sf);
        }
        for (auto& p : persistent_)
            if (p->Calculated()) order.push_back(p.get());
    }
    // Persistent field objects are owned by `persistent_`; the list below refers to them
    // through copies of their settings so that reopening starts from the declarations.
    for (TVolgaDataField* p : order) {
        // Each bound field is a copy, so changes made while open never touch the declaration.
        auto f = std::make_unique<TVolgaDataField>(*p);
        f->dataset_ = this;
        if (!f->Calculated()) {
            const TVolgaField* sf = cursor_->FieldByName(f->FieldName);
            // A declared data field with no matching column empties fields_ and raises an error,
            // so no half-built list is left.
            if (!sf) {
                std::string name = f->FieldName;
                fields_.clear();
                Error(VolgaFormat("Field '%s' not found", name.c_str()));
            }
            bindStored(*f, sf);
        } else {
            // Calculated slots follow declaration order: the first calculated field gets 0, the
            // next 1.
            f->calcSlot_ = calcCount_++;
        }
        fields_.push_back(std::move(f));
    }
    size_t calcBytes = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        TVolgaDataField& f = *fields_[i];
        f.index_ = static_cast<int>(i);
        f.Origin = Name;
        if ((f.DataType == TFieldType::ftFloat || f.DataType == TFieldType::ftCurrency) &&
            f.DisplayFormat.empty())
            f.DisplayFormat = "0.######";
        // Each calculated field costs at least 8 bytes plus 1, so a size-0 field counts 9 and a
        // size-500 field counts 501.
        if (f.Calculated()) calcBytes += static_cast<size_t>(std::max(f.Size, 8)) + 1;
    }
    // Field bytes, the calculated-field area and the bookkeeping (record, flag, number).
    if (cursor_->RecordSize() + calcBytes + 16 > 65535) {
        // E.g. a record size of 65000 plus two size-500 calculated fields gives 65000 + 1002 + 16
        // = 66018, which is over the limit.
        fields_.clear();
        Error("Record size is too big");
    }
}

void TVolgaDataset::RebindFields() {
    // Points fields back at the cursor's columns after a reload; calculated fields have no column
    // and are skipped.
    for (auto& f : fields_) {
        if (f->Calculated()) continue;
        const TVolgaField* sf = cursor_->FieldByName(f->FieldName);
        // A missing column or a changed declared type makes it bind everything again, which
        // replaces the field objects themselves.
        if (!sf || DeclaredTypeOf(sf->DataType) != f->DataType) {
            // The table's fields changed: bind afresh.
            BindFields();
            return;
        }
        f->stored_ = sf;
    }
}

TVolgaDataField* TVolgaDataset::FindField(const std::string& name) const {
    // Matches case-insensitively and returns the first match, or null when there is none.
    for (const auto& f : fields_)
        if (VolgaSameTextCI(f->FieldName, name)) return f.get();
    return nullptr;
}

// Like FindField, but a missing name raises an error instead of returning null.
TVolgaDataField& TVolgaDataset::FieldByName(const std::string& name) const {
    TVolgaDataField* f = FindField(name);
    if (!f) Error(VolgaFormat("Field '%s' not found", name.c_str()));
    return *f;
}

TVolgaRecordView TVolgaDataset::ActiveData() const {
    // An override set by calculation or row reads wins over the state, so fields read that record
    // instead of the current one.
    if (readOverride_) return readOverride_;
    switch (state_) {
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
            return editBuffer_;
        case TDataSetState::dsSetKey:
            return keyBuffer_;
        case TDataSetState::dsBrowse: {
            const TVolgaRecord* r = CurrentRecord();
            // Browsing with no current record gives an empty view.
            return r ? TVolgaRecordView(r->Data) : TVolgaRecordView();
        }
        default:
            return {};
    }
}

TVolgaRecordData* TVolgaDataset::WritableData() {
    // No buffer is writable while an override is set; in any other state than edit, insert and
    // set-key it returns null.
    if (readOverride_) return nullptr;  // a stored record is changed by posting only
    switch (state_) {
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
            return &editBuffer_;
        case TDataSetState::dsSetKey:
            return &keyBuffer_;
        default: return nullptr;
    }
}

TVolgaDataset::CalcArea* TVolgaDataset::ActiveCalc() const {
    if (calcOverride_) return calcOverride_;
    switch (state_) {
        case TDataSetState::dsEdit:
        // The method is const but callers write calculated values, hence the casts.
        case TDataSetState::dsInsert: return const_cast<CalcArea*>(&editCalc_);
        case TDataSetState::dsBrowse:
            return CurrentRecord() ? const_cast<CalcArea*>(&currentCalc_) : nullptr;
        default: return nullptr;
    }
}

// Raises an error unless the state allows writing this field.
void TVolgaDataset::CheckFieldWrite(const TVolgaDataField& field) const {
    switch (state_) {
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
        case TDataSetState::dsSetKey:
        case TDataSetState::dsCalcFields:
        case TDataSetState::dsFilter: break;
        default: Error("Table is not in edit or insert mode");
    }
    // While calculating, only calculated fields may be set.
    if (state_ == TDataSetState::dsCalcFields && !field.Calculated()) Error("Cannot edit CalcFields");
    // Read-only fields can still be set while building a key, filtering or calculating.
    if (field.ReadOnly && state_ != TDataSetState::dsSetKey && state_ != TDataSetState::dsFilter &&
        state_ != TDataSetState::dsCalcFields)
        Error(VolgaFormat("Field '%s' is read only!", field.Label().c_str()));
}

void TVolgaDataset::ComputeCalcFields(TVolgaRecordView data, CalcArea& area) {
    // Values are reset to empty on every call, so with no calculated fields or no data the area
    // stays empty.
    area.Values.assign(static_cast<size_t>(calcCount_), TVolgaValue());
    if (calcCount_ == 0 || !data) return;
    TDataSetState saved = state_;
    const TVolgaRecordView savedRead = readOverride_;
    CalcArea* savedCalc = calcOverride_;
    // In the dsCalcFields state field reads see `data` and calculated writes go to `area`; the
    // previous state and overrides are saved so nested calls restore them.
    state_ = TDataSetState::dsCalcFields;
    readOverride_ = data;
    calcOverride_ = &area;
    try {
        // Lookup fields are filled first, so OnCalcFields can already read them; a lookup dataset
        // that is unset or inactive is skipped.
        for (auto& f : fields_) {
            if (f->FieldKind != TFieldKind::fkLookup || !f->LookupDataSet ||
                !f->LookupDataSet->Active())
                continue;
            std::vector<TVolgaValue> keys;
            // Key values are read from this dataset's fields for the record being calculated.
            for (const std::string& k : VolgaSplitNames(f->KeyFields)) keys.push_back(FieldByName(k).Value());
            std::vector<TVolgaValue> r =
                f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField);
            if (!r.empty()) area.Values[static_cast<size_t>(f->calcSlot_)] = r[0];
        }
        if (OnCalcFields) OnCalcFields(*this);
    } catch (...) {
        // The state and overrides are restored whether the calculation returns or throws.
        state_ = saved;
        readOverride_ = savedRead;
        calcOverride_ = savedCalc;
        throw;
    }
    state_ = saved;
    readOverride_ = savedRead;
    calcOverride_ = savedCalc;
}
