// The version read-out shown in the menus, short ("v1.2.3 (45)") or long (with commit, app id and platform).
#pragma once
#include <string>
#include <string_view>
#include "core/build_manifest.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra::UI::Utilities {

class VersionDisplay : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;
    bool showShortForm = true;

    // Wired to a toggle: the long form shows commit, app id and platform.
    void OnToggleFlipped(bool newVal);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &VersionDisplay::text)
            .Field("showShortForm", &VersionDisplay::showShortForm)
            .Method("OnToggleFlipped", &VersionDisplay::OnToggleFlipped);
    }

    // "Android", "iOS iPhone", "iOS iPad", or the description itself.
    static std::string PlatformLabel(std::string_view operatingSystemDescription);
    // The identifier from its last "." on ("org.kinetra.game" -> ".game"); the whole one without a ".".
    static std::string IdentifierTail(std::string_view applicationIdentifier);
    static std::string ComposeText(bool showShortForm, std::string_view version,
                                   const Orvo::CommonToolkit::BuildTools::CloudBuildManifestData& manifest,
                                   std::string_view operatingSystemDescription, std::string_view applicationIdentifier);
    // This build's text: its version, the build manifest, the running system and the app identifier.
    static std::string CurrentText(bool showShortForm);

    static std::string OperatingSystemDescription();

protected:
    void OnEnable() override;

private:
    void Refresh();
};

}  // namespace Kinetra::UI::Utilities
