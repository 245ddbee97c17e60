// A player's badge: the profile's picture and initials on a name tag, and the winner's crown. With no
// profile the name tag hides.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/text.h"

namespace Kinetra::Core::Profiles {
class Profile;
}

namespace Kinetra::UI::General {

class PlayerIconController : public Engine::Component {
public:
    Engine::Live<Engine::Node> nameTagRoot;
    Engine::Live<Engine::Text> usernameInitialsText;
    Engine::Live<Engine::RawImage> profilePicture;
    Engine::Live<Engine::Node> crownIcon;

    // Null: no profile, the name tag hides.
    void Initialize(const Core::Profiles::Profile* profile);
    // By id; an id that names no profile counts as none.
    void InitializeById(const std::string& profileId);
    void ShowCrown(bool status);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("nameTagRoot", &PlayerIconController::nameTagRoot)
            .Field("usernameInitialsText", &PlayerIconController::usernameInitialsText)
            .Field("profilePicture", &PlayerIconController::profilePicture)
            .Field("crownIcon", &PlayerIconController::crownIcon)
            .Method("ShowCrown", &PlayerIconController::ShowCrown);
    }
};

}  // namespace Kinetra::UI::General
