// The selected display language, as a code ("en", "ar", ...). The localisation layer sets it; the
// game asks it. Main thread only.
#pragma once
#include <string>
#include "engine/event.h"

namespace Engine {

class Locale {
public:
    static const std::string& Current();
    // Sets the code and raises OnLocaleChanged when it differs from the current one.
    static void Set(std::string code);
    // The code from LANGUAGE / LC_ALL / LC_MESSAGES / LANG ("de_DE.UTF-8" -> "de"); "en" for C/POSIX.
    static std::string FromEnvironment();

    static inline Event<const std::string&> OnLocaleChanged;
};

}  // namespace Engine
