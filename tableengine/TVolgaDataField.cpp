/*
 * Reads and writes one field of a dataset's current record. The value comes either from a stored
 * field's bytes in the record view the dataset exposes, or from a slot in the dataset's
 * calculated-field area. Value turns the stored kind into a TVolgaValue, and the As* readers
 * convert that value. SetValue asks the dataset to check the write, stores into the calc slot or
 * the writable buffer, then calls FieldChanged. Text reads of stored fields format straight from
 * the bytes rather than going through TVolgaValue.
 */
#include "TVolgaDataField.h"

#include <cmath>
#include <cstdio>

#include "EVolgaError.h"
#include "TVolgaDataset.h"
#include "TVolgaField.h"
#include "VolgaConvert.h"

namespace {

bool IsDateKind(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

// "0.00##"-style float patterns: zeros are required decimals, hashes optional ones.
std::string FormatFloatPattern(double v, const std::string& pattern, char sep) {
    size_t dot = pattern.find('.');
    int required = 0, optional = 0;
    if (dot != std::string::npos) {
        for (size_t i = dot + 1; i < pattern.size(); ++i) {
            if (pattern[i] == '0') ++required;
            else if (pattern[i] == '#') ++optional;
        }
    }
    int decimals = required + optional;
    char buf[400];
    // NaN, infinities and magnitudes above 1e300 ignore the pattern and take the "%g" form.
    if (!std::isfinite(v) || std::fabs(v) > 1e300) {
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    size_t point = s.find('.');
    if (point != std::string::npos) {
        size_t minLen = point + 1 + static_cast<size_t>(required);
        while (s.size() > minLen && s.back() == '0') s.pop_back();
        // When every decimal was trimmed, the bare point is dropped; otherwise the '.' printed by
        // snprintf becomes the separator.
        if (s.back() == '.') s.pop_back();
        else s[point] = sep;
    }
    // Only the exact text "-0" is changed. For example, -0.3 with no decimals prints "-0" and
    // shows as "0".
    if (s == "-0") s = "0";
    return s;
}

// Converts a value written to a calculated field to the field's declared type, so later reads see
// that type. Null and ftUnknown pass through unchanged.
TVolgaValue NormaliseForType(const TVolgaValue& v, TFieldType t, const TVolgaFormatSettings& fmt) {
    if (v.IsNull()) return v;
    switch (t) {
        case TFieldType::ftString:
        case TFieldType::ftMemo:
        case TFieldType::ftFmtMemo:
        case TFieldType::ftBlob:
        case TFieldType::ftGraphic: return TVolgaValue(v.AsText(fmt));
        case TFieldType::ftBoolean: return TVolgaValue(v.AsBool());
        case TFieldType::ftSmallint:
        case TFieldType::ftWord:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftAutoInc: return TVolgaValue(v.AsInt());
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: return TVolgaValue(v.AsFloat());
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: return TVolgaValue::FromDateTime(v.AsFloat());
        case TFieldType::ftUnknown: break;
    }
    return v;
}

}  // namespace

TVolgaDataField::TVolgaDataField(TVolgaDataset* dataset, std::string name, TFieldType type,
                                 int size, TFieldKind kind)
    : FieldName(std::move(name)), DataType(type), Size(size), FieldKind(kind), dataset_(dataset) {}

bool TVolgaDataField::IsNull() const { return Value().IsNull(); }

// Calculated fields read the active calc area, and a slot outside it reads as null. Stored fields
// read null when there is no view, no bound stored field, or a view shorter than the cursor's
// record size, so bytes are never read past the record.
TVolgaValue TVolgaDataField::Value() const {
    if (Calculated()) {
        auto* area = dataset_->ActiveCalc();
        if (!area || calcSlot_ < 0 || static_cast<size_t>(calcSlot_) >= area->Values.size())
            return TVolgaValue();
        return area->Values[static_cast<size_t>(calcSlot_)];
    }
    const TVolgaRecordView data = dataset_->ActiveData();
    if (!data || !stored_ || data.ByteCount() < dataset_->Cursor()->RecordSize())
        return TVolgaValue();
    const TVolgaField& f = *stored_;
    switch (f.DataType) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::AutoInc:
            return TVolgaValue(f.GetInt(data));
        // For Int64, Date, DateTime and the text kinds, IsZero bytes read as null. SmallInt,
        // Integer, AutoInc, Boolean, Double, Currency and Time never read as null.
        case TVolgaFieldType::Int64:
            if (f.IsZero(data)) return TVolgaValue();
            return TVolgaValue(f.GetInt(data));
        case TVolgaFieldType::Boolean:
            return TVolgaValue(f.GetBool(data));
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
            return TVolgaValue(f.GetFloat(data));
        case TVolgaFieldType::Date:
            if (f.IsZero(data)) return TVolgaValue();
            return TVolgaValue::FromDateTime(
                TVolgaFormatSettings::DayNumberToDate(static_cast<int32_t>(f.GetInt(data))));
        case TVolgaFieldType::Time:
            return TVolgaValue::FromDateTime(
                TVolgaFormatSettings::MsToTime(static_cast<int32_t>(f.GetInt(data))));
        case TVolgaFieldType::DateTime:
            if (f.IsZero(data)) return TVolgaValue();
            return TVolgaValue::FromDateTime(
                TVolgaFormatSettings::StampToDateTime(f.GetFloat(data)));
        case TVolgaFieldType::SmallStr:
        case TVolgaFieldType::String:
        case TVolgaFieldType::Memo:
        case TVolgaFieldType::FmtMemo:
        case TVolgaFieldType::BLOB:
        case TVolgaFieldType::Graphic:
        case TVolgaFieldType::Unknown:
            if (f.IsZero(data)) return TVolgaValue();
            return TVolgaValue(f.GetText(data));
    }
    return TVolgaValue();
}

// Stored fields are formatted from their bytes with the dataset's settings. Calculated ones go
// through Value: dates and times by their format, booleans as "Yes"/"No", and everything else as
// the value's text.
std::string TVolgaDataField::AsString() const {
    const TVolgaFormatSettings& fmt = dataset_->FormatSettings();
    if (!Calculated()) {
        const TVolgaRecordView data = dataset_->ActiveData();
        if (!data || !stored_ || data.ByteCount() < dataset_->Cursor()->RecordSize())
            return std::string();
        return VolgaValueToText(*stored_, data, fmt);
    }
    TVolgaValue v = Value();
    if (v.IsNull()) return std::string();
    switch (DataType) {
        case TFieldType::ftDate: return fmt.FormatDate(v.AsFloat());
        case TFieldType::ftTime: return fmt.FormatTime(v.AsFloat());
        case TFieldType::ftBoolean: return v.AsBool() ? "Yes" : "No";
        default: return v.AsText(fmt);
    }
}

// Appends to `out` instead of building a separate string for stored fields. When the view is
// unusable, nothing is appended, which matches the empty text AsString gives.
void TVolgaDataField::AppendText(std::string& out) const {
    if (Calculated()) {
        out += AsString();
        return;
    }
    const TVolgaRecordView data = dataset_->ActiveData();
    if (data && stored_ && data.ByteCount() >= dataset_->Cursor()->RecordSize())
        VolgaAppendValueText(*stored_, data, dataset_->FormatSettings(), out);
}

int64_t TVolgaDataField::AsInteger() const { return Value().AsInt(); }
double TVolgaDataField::AsFloat() const { return Value().AsFloat(); }
bool TVolgaDataField::AsBoolean() const { return Value().AsBool(); }
TDateTime TVolgaDataField::AsDateTime() const { return Value().AsFloat(); }

// An empty DisplayFormat falls back to AsString. For date kinds, a copy of the settings gets the
// pattern as both the short date and the long time format. ftDateTime therefore goes through
// FormatTime like ftTime. Types other than dates, floats and currency ignore the pattern.
std::string TVolgaDataField::DisplayText() const {
    if (DisplayFormat.empty()) return AsString();
    TVolgaValue v = Value();
    if (v.IsNull()) return std::string();
    const TVolgaFormatSettings& base = dataset_->FormatSettings();
    if (IsDateKind(DataType)) {
        TVolgaFormatSettings fmt = base;
        fmt.ShortDateFormat = DisplayFormat;
        fmt.LongTimeFormat = DisplayFormat;
        if (DataType == TFieldType::ftDate) return fmt.FormatDate(v.AsFloat());
        return fmt.FormatTime(v.AsFloat());
    }
    if (DataType == TFieldType::ftFloat || DataType == TFieldType::ftCurrency)
        return FormatFloatPattern(v.AsFloat(), DisplayFormat, base.DecimalSeparator);
    return AsString();
}

// CheckFieldWrite runs first for calculated fields too, so a refused write throws before anything
// is stored. A calc slot outside the area drops the write without calling FieldChanged.
void TVolgaDataField::SetValue(const TVolgaValue& v) {
    dataset_->CheckFieldWrite(*this);
    if (Calculated()) {
        auto* area = dataset_->ActiveCalc();
        if (area && calcSlot_ >= 0 && static_cast<size_t>(calcSlot_) < area->Values.size())
            area->Values[static_cast<size_t>(calcSlot_)] =
                NormaliseForType(v, DataType, dataset_->FormatSettings());
        return;
    }
    // Writes to AutoInc fields, and to fields with no bound stored field, are ignored.
    if (!stored_ || stored_->DataType == TVolgaFieldType::AutoInc) return;
    TVolgaRecordData* data = dataset_->WritableData();
    // Without a writable buffer, or with one shorter than a record, the write is dropped silently.
    if (!data || data->Bytes.size() < dataset_->Cursor()->RecordSize()) return;
    const TVolgaField& f = *stored_;
    if (v.IsNull()) {
        f.Clear(*data);
        dataset_->FieldChanged();
        return;
    }
    if (v.kind() == TVolgaValue::Kind::Text && IsBlobType(f.DataType)) {
        // Memo and BLOB fields have no declared length: the whole text is their value.
        f.SetText(*data, v.AsText(dataset_->FormatSettings()));
        dataset_->FieldChanged();
        return;
    }
    // Text for a non-blob field is parsed like typed input with the dataset's format settings. For
    // example, "12" into an Integer field is converted rather than stored as text.
    if (v.kind() == TVolgaValue::Kind::Text) {
        VolgaTextToValue(f, v.AsText(dataset_->FormatSettings()), *data,
                         dataset_->FormatSettings());
        dataset_->FieldChanged();
        return;
    }
    // Non-text values are stored by the field's kind. Dates become a day number, times a
    // millisecond count and date-times a stamp; any other kind receives the value's text. AutoInc
    // never reaches here.
    switch (f.DataType) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Int64: f.SetInt(*data, v.AsInt()); break;
        case TVolgaFieldType::Boolean: f.SetBool(*data, v.AsBool()); break;
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency: f.SetFloat(*data, v.AsFloat()); break;
        case TVolgaFieldType::Date:
            f.SetInt(*data, TVolgaFormatSettings::DateToDayNumber(v.AsFloat()));
            break;
        case TVolgaFieldType::Time:
            f.SetInt(*data, TVolgaFormatSettings::TimeToMs(v.AsFloat()));
            break;
        case TVolgaFieldType::DateTime:
            f.SetFloat(*data, TVolgaFormatSettings::DateTimeToStamp(v.AsFloat()));
            break;
        default: f.SetText(*data, v.AsText(dataset_->FormatSettings())); break;
    }
    dataset_->FieldChanged();
}

// For stored fields, an empty string clears the field to null. A calculated field keeps the empty
// text as a value, which NormaliseForType then converts to the field's type.
void TVolgaDataField::SetAsString(const std::string& v) {
    if (Calculated()) {
        SetValue(TVolgaValue(v));
        return;
    }
    SetValue(v.empty() ? TVolgaValue() : TVolgaValue(v));
}

void TVolgaDataField::Clear() { SetValue(TVolgaValue()); }
