/*
 * Fills a badge from a profile passed in or looked up by id; both ways end in Initialize, while
 * the crown is switched separately. The controller does not store the profile pointer.
 */
#include "ui/widgets/player_icon_controller.h"

#include <memory>

#include "engine/node.h"
#include "engine/render/texture.h"
#include "storage/profiles/profile.h"
#include "storage/profiles/profile_manager.h"

namespace Kinetra::UI::General {

void PlayerIconController::Initialize(const Core::Profiles::Profile* profile) {
    if (nameTagRoot) nameTagRoot->SetActive(profile != nullptr);
    if (!profile) return;
    if (usernameInitialsText) usernameInitialsText->text = profile->initials;
    if (profilePicture && !profile->profilePicture.Empty())
        profilePicture->SetTexture(std::make_shared<Engine::Texture>(profile->profilePicture));
}

void PlayerIconController::InitializeById(const std::string& profileId) {
    using Core::Profiles::ProfileManager;
    // An empty id skips the lookup and takes end(), so it reaches Initialize as null, just like an
    // unknown id.
    const auto found = profileId.empty() ? ProfileManager::Profiles.end() : ProfileManager::Profiles.find(profileId);
    Initialize(found == ProfileManager::Profiles.end() ? nullptr : &found->second);
}

void PlayerIconController::ShowCrown(bool status) {
    if (crownIcon) crownIcon->SetActive(status);
}

}  // namespace Kinetra::UI::General
