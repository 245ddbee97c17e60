/*
 * Holds the one process-wide language code, announces changes to it, and derives a starting code
 * from the environment.
 */
#include "engine/locale.h"

#include <cstdlib>

namespace Engine {
namespace {
std::string& CurrentCode() {
    static std::string code = "en";
    return code;
}
}  // namespace

const std::string& Locale::Current() { return CurrentCode(); }

void Locale::Set(std::string code) {
    if (code == CurrentCode()) return;
    CurrentCode() = std::move(code);
    OnLocaleChanged.Raise(CurrentCode());
}

std::string Locale::FromEnvironment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, and the next name is tried.
        if (!value || !*value) continue;
        std::string text = value;
        // LANGUAGE may list several: the first is preferred.
        text = text.substr(0, text.find(':'));
        text = text.substr(0, text.find_first_of("_.@"));
        // C or POSIX ends the search: LC_ALL=C with LANG=de_DE gives "en".
        if (text.empty() || text == "C" || text == "POSIX") return "en";
        return text;
    }
    return "en";
}

}  // namespace Engine
