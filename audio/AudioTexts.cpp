/*
 * Turns platform result codes into message texts. ResultCodeTemplate picks a fixed template per
 * known code, and ResultCodeMessage fills its %s with the step plus a newline and its %d with the
 * code. Codes without a case, negative ones included, get the generic template; ResultCodeMessage
 * returns empty for 0 before it asks for one.
 */
#include "AudioTexts.h"

namespace AudioTexts {

const char* ResultCodeTemplate(int code) {
    switch (code) {
        case 2:
            return "%sBad device ID.";
        case 3:
            return "%sDriver not enabled.";
        case 4:
            return "%sDevice already allocated.";
        case 5:
            return "%sThe specified handle is invalid.";
        case 6:
            return "%sA suitable driver is not available to provide valid format selections.";
        case 7:
            return "%sThe system is unable to allocate resources.";
        case 8:
            return "%sFunction not supported.";
        case 10:
            return "%sAt least one flag is invalid.";
        case 11:
            return "%sAt least one parameter is invalid.";
        case 12:
            return "%sDevice handle in use.";
        case 32:
            return "%sThe selected audio format is not supported on this machine.";
        case 33:
            return "%sAudio device is still playing.";
        case 34:
            return "%sCannot perform this action on a header that has not been prepared.";
        case 35:
            return "%sDevice is synchronous.";
        case 512:
            return "%sThe requested operation cannot be performed.";
        case 513:
            return "%sThe conversion stream is already in use.";
        case 514:
            return "%sCannot perform this action on a header that has not been prepared.";
        default:
            return "%sAn unexpected error has occurred (code #%d).";
    }
}

std::string ResultCodeMessage(const std::string& step, int code) {
    if (code == 0) return {};
    // An empty step adds no newline, so the message then starts with the reason itself.
    std::string prefix = step.empty() ? std::string() : step + "\n";
    std::string text = ResultCodeTemplate(code);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only %s and %d are expanded; any other % and a % at the very end are copied as they are.
        // Example: step "Error closing input device." with code 99 gives "Error closing input
        // device.\nAn unexpected error has occurred (code #99).".
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's') {
                out += prefix;
                ++i;
                continue;
            }
            if (text[i + 1] == 'd') {
                out += std::to_string(code);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace AudioTexts
