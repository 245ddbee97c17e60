/*
 * Resolves the build's platform to object visibility and to event calls. EnableForPlatform sets
 * every listed node on each enable, so on a platform that is neither Android nor iOS both lists
 * end up inactive. PlatformDependentToggleAction raises one of a pair of wired events per call.
 */
#include "core/platform_components.h"

namespace Kinetra::Utility {

void EnableForPlatform::OnEnable() {
    const auto platform = Core::ApplicationInformation::Platform();
    // Empty slots in the wired lists are skipped.
    for (auto& node : android)
        if (node) node->SetActive(platform == SupportedPlatforms::Android);
    for (auto& node : ios)
        if (node) node->SetActive(platform == SupportedPlatforms::IOS);
}

}  // namespace Kinetra::Utility

namespace Kinetra::UI::Utilities {

bool PlatformDependentToggleAction::IsAndroid() {
    return Core::ApplicationInformation::Platform() == Utility::SupportedPlatforms::Android;
}

// Any platform other than iOS raises the Android event, although IsAndroid is true only on Android
// itself.
void PlatformDependentToggleAction::Activate() {
    if (Core::ApplicationInformation::Platform() == Utility::SupportedPlatforms::IOS)
        onActivatedIOS.Invoke();
    else
        onActivatedAndroid.Invoke();
}

void PlatformDependentToggleAction::Deactivate() {
    if (Core::ApplicationInformation::Platform() == Utility::SupportedPlatforms::IOS)
        onDeactivatedIOS.Invoke();
    else
        onDeactivatedAndroid.Invoke();
}

}  // namespace Kinetra::UI::Utilities
