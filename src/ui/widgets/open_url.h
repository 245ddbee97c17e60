// A button's way to a web page: GoToURL hands `url` to the link prompt (LinkConfirm: the allow-list,
// then the player's confirm). OpenConfirmed is for a caller that has already shown the host and had
// the player confirm (the update notice): it goes to the core's checked opener (https and http only,
// headless runs only log). Scene fields: "url". Main thread only.
#pragma once

#include <string>

#include "core/url_opener.h"
#include "engine/component.h"

namespace Kinetra::Utility {

class OpenURL : public Engine::Component {
public:
    std::string url;

    void GoToURL();
    void OpenConfirmed();
    // What the last OpenConfirmed did (the caller shows a failure with the address).
    const Core::UrlOpenResult& LastResult() const { return lastResult_; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("url", &OpenURL::url).Method("GoToURL", &OpenURL::GoToURL);
    }

private:
    Core::UrlOpenResult lastResult_;
};

}  // namespace Kinetra::Utility
