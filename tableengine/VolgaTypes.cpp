/*
 * Maps field types between three forms: the letters in a table file, the engine's type codes and
 * the declared types of the data-access layer. One letter table serves both directions of the
 * letter lookup. EngineTypeOf and DeclaredTypeOf are separate switches and are not exact inverses
 * of each other.
 */
#include "VolgaTypes.h"

#include <utility>

const char* VolgaFieldTypeName(TVolgaFieldType type) {
    // The table is indexed directly by the enum value, so the names must stay in the enum's order.
    // A value past the end of the table yields "Unknown".
    static const char* const kNames[] = {"Unknown", "SmallInt", "Integer", "Int64",   "Boolean",
                                         "Double",  "Currency", "Date",    "Time",    "DateTime",
                                         "AutoInc", "SmallStr", "String",  "BLOB",    "Memo",
                                         "FmtMemo", "Graphic"};
    auto i = static_cast<unsigned>(type);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "Unknown";
}

namespace {
// Holds one entry for each type that has a letter: Unknown, SmallStr and String have none. No
// letter appears twice, so each lookup direction stops at its single match.
constexpr std::pair<TVolgaFieldType, char> kLetters[] = {
    {TVolgaFieldType::SmallInt, 'l'}, {TVolgaFieldType::Integer, 'i'},
    {TVolgaFieldType::Int64, 'e'},    {TVolgaFieldType::Boolean, 'b'},
    {TVolgaFieldType::Double, 'f'},   {TVolgaFieldType::Currency, 'c'},
    {TVolgaFieldType::Date, 'd'},     {TVolgaFieldType::Time, 'v'},
    {TVolgaFieldType::DateTime, 't'}, {TVolgaFieldType::AutoInc, 'a'},
    {TVolgaFieldType::BLOB, 'o'},     {TVolgaFieldType::Memo, 'm'},
    {TVolgaFieldType::FmtMemo, 'r'},  {TVolgaFieldType::Graphic, 'g'},
};
}  // namespace

char VolgaTypeLetter(TVolgaFieldType type) {
    for (const auto& [t, letter] : kLetters)
        if (t == type) return letter;
    // Types without an entry, including both string types, are written as 's'.
    return 's';
}

std::optional<TVolgaFieldType> VolgaTypeOfLetter(char letter) {
    for (const auto& [t, l] : kLetters)
        if (l == letter) return t;
    // 's' and any letter not in the table give no type.
    return std::nullopt;
}

// size matters only for ftString: a size of 35 gives SmallStr and 36 gives String. ftWord shares
// SmallInt with ftSmallint. ftUnknown, and any value outside the enum, ends as Unknown.
TVolgaFieldType EngineTypeOf(TFieldType declared, int size) {
    switch (declared) {
        case TFieldType::ftSmallint:
        case TFieldType::ftWord: return TVolgaFieldType::SmallInt;
        case TFieldType::ftInteger: return TVolgaFieldType::Integer;
        case TFieldType::ftLargeint: return TVolgaFieldType::Int64;
        case TFieldType::ftBoolean: return TVolgaFieldType::Boolean;
        case TFieldType::ftFloat: return TVolgaFieldType::Double;
        case TFieldType::ftCurrency: return TVolgaFieldType::Currency;
        case TFieldType::ftDate: return TVolgaFieldType::Date;
        case TFieldType::ftTime: return TVolgaFieldType::Time;
        case TFieldType::ftDateTime: return TVolgaFieldType::DateTime;
        case TFieldType::ftAutoInc: return TVolgaFieldType::AutoInc;
        case TFieldType::ftString:
            return size <= 35 ? TVolgaFieldType::SmallStr : TVolgaFieldType::String;
        case TFieldType::ftMemo: return TVolgaFieldType::Memo;
        case TFieldType::ftFmtMemo: return TVolgaFieldType::FmtMemo;
        case TFieldType::ftBlob: return TVolgaFieldType::BLOB;
        case TFieldType::ftGraphic: return TVolgaFieldType::Graphic;
        case TFieldType::ftUnknown: break;
    }
    return TVolgaFieldType::Unknown;
}

// Round trips lose detail: SmallStr and String both read back as ftString, and a field declared
// ftWord reads back as ftSmallint.
TFieldType DeclaredTypeOf(TVolgaFieldType engine) {
    switch (engine) {
        case TVolgaFieldType::SmallInt: return TFieldType::ftSmallint;
        case TVolgaFieldType::Integer: return TFieldType::ftInteger;
        case TVolgaFieldType::Int64: return TFieldType::ftLargeint;
        case TVolgaFieldType::Boolean: return TFieldType::ftBoolean;
        case TVolgaFieldType::Double: return TFieldType::ftFloat;
        case TVolgaFieldType::Currency: return TFieldType::ftCurrency;
        case TVolgaFieldType::Date: return TFieldType::ftDate;
        case TVolgaFieldType::Time: return TFieldType::ftTime;
        case TVolgaFieldType::DateTime: return TFieldType::ftDateTime;
        case TVolgaFieldType::AutoInc: return TFieldType::ftAutoInc;
        case TVolgaFieldType::SmallStr:
        case TVolgaFieldType::String: return TFieldType::ftString;
        case TVolgaFieldType::BLOB: return TFieldType::ftBlob;
        case TVolgaFieldType::Memo: return TFieldType::ftMemo;
        case TVolgaFieldType::FmtMemo: return TFieldType::ftFmtMemo;
        case TVolgaFieldType::Graphic: return TFieldType::ftGraphic;
        case TVolgaFieldType::Unknown: break;
    }
    return TFieldType::ftUnknown;
}
