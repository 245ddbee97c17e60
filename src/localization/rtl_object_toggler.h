// Shows one set of objects in left-to-right languages and another in right-to-left ones (an arrow
// that points the reading way, a mirrored illustration). It acts on language changes only; the
// launch's language counts as the first change when the toggler is created after it was chosen.
//
// Scene fields: "ignore", "ltrObjects", "rtlObjects". Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace Kinetra::Localization {

class RTLObjectToggler : public Engine::Component {
public:
    bool ignore = false;
    std::vector<Engine::Live<Engine::Node>> ltrObjects;
    std::vector<Engine::Live<Engine::Node>> rtlObjects;

    void OnSelectedLocaleChanged(const std::string& locale);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("ignore", &RTLObjectToggler::ignore)
            .Field("ltrObjects", &RTLObjectToggler::ltrObjects)
            .Field("rtlObjects", &RTLObjectToggler::rtlObjects);
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnTeardown() override;

private:
    Engine::ScopedSubscription<const std::string&> localeChanged_;
};

}  // namespace Kinetra::Localization
