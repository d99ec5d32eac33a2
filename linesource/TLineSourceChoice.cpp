/*
 * Maps a line-source name to a Kind, ignoring case and surrounding spaces. Picks the source for a
 * run from a switch in the arguments, else a non-blank environment variable, else the configured
 * item.
 */
#include "TLineSourceChoice.h"

#include "LineSourceTexts.h"

std::optional<TLineSourceChoice::Kind> TLineSourceChoice::Parse(const QString& text,
                                                                QString* error) {
    const QString t = text.trimmed();
    if (t.compare("simulator", Qt::CaseInsensitive) == 0) return Kind::Simulator;
    if (t.compare("adapter", Qt::CaseInsensitive) == 0) return Kind::Adapter;
    if (t.compare("softphone", Qt::CaseInsensitive) == 0) return Kind::Softphone;
    if (error) *error = LineSourceTexts::kBadLineSource + text;
    return std::nullopt;
}

std::optional<TLineSourceChoice::Kind> TLineSourceChoice::Override(const QStringList& args,
                                                                   QString* error) {
    std::optional<QString> value;
    // When the switch is repeated, the last one wins. A bare switch yields an empty value, which
    // Parse rejects.
    for (const QString& a : args)
        if (a.startsWith(kSwitch)) value = a.mid(static_cast<int>(qstrlen(kSwitch)));
    // An empty variable is no choice.
    if (!value && !qEnvironmentVariable(kVariable).trimmed().isEmpty())
        value = qEnvironmentVariable(kVariable);
    if (!value) return std::nullopt;
    return Parse(*value, error);
}

TLineSourceChoice::Kind TLineSourceChoice::Choose(const QStringList& args, int configured) {
    // No error pointer is passed, so an unknown override falls through to the configuration. Any
    // item other than 1 or 2 means the simulator.
    if (std::optional<Kind> k = Override(args, nullptr)) return *k;
    if (configured == 1) return Kind::Adapter;
    if (configured == 2) return Kind::Softphone;
    return Kind::Simulator;
}
