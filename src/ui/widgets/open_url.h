// A button's way to a web page: GoToURL opens `url` in the system browser (through the core's
// checked opener: http and https only, headless runs only log). Scene fields: "url". Main thread only.
#pragma once

#include <string>

#include "core/url_opener.h"
#include "engine/component.h"

namespace Kinetra::Utility {

class OpenURL : public Engine::Component {
public:
    std::string url;

    void GoToURL();
    // What the last GoToURL did (the menus show a failure with the address).
    const Core::UrlOpenResult& LastResult() const { return lastResult_; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("url", &OpenURL::url).Method("GoToURL", &OpenURL::GoToURL);
    }

private:
    Core::UrlOpenResult lastResult_;
};

}  // namespace Kinetra::Utility
