// The one way the widgets' links reach the browser: the address goes to the prompt the menus install at
// start-up (their page panel: the allow-list, then "Open in browser"), never straight to the opener.
// Without a prompt nothing opens. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/log.h"

namespace Kinetra::UI::Utilities {

struct LinkConfirm {
    static inline std::function<void(const std::string& url)> prompt;

    // False (and logged) when no prompt is installed.
    static bool Request(const std::string& url) {
        if (!prompt) {
            Engine::Log::Warning("No link prompt installed; ", url, " is not opened");
            return false;
        }
        prompt(url);
        return true;
    }
};

}  // namespace Kinetra::UI::Utilities
