// Which line source starts the calls: the simulator (the Record button) or the telephone line
// adapter. The configuration's choice holds unless the command-line switch
//   --line-source=simulator | adapter | softphone
// or, when there is no switch, the environment variable PELMORANT_LINE_SOURCE with the same
// values, overrides it for one run.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TLineSourceChoice {
public:
    enum class Kind { Simulator = 0, Adapter = 1, Softphone = 2 };
    static constexpr const char* kSwitch = "--line-source=";
    static constexpr const char* kVariable = "PELMORANT_LINE_SOURCE";

    // One value; none (with `error` set) when it is not one of the names above.
    static std::optional<Kind> Parse(const QString& text, QString* error);
    // The override of the switch in `args`, else of the environment variable; none when neither
    // is given or (with `error` set) when the value is unknown.
    static std::optional<Kind> Override(const QStringList& args, QString* error);
    // The source to use: the override, else the configuration's item (0 simulator, 1 adapter,
    // 2 softphone).
    static Kind Choose(const QStringList& args, int configured);
};
