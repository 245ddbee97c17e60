/*
 * Compares the screen's proportions with two configured ratios at creation and activates one
 * picture.
 */
#include "ui/widgets/vignette_selector.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/screen.h"

namespace Kinetra::UI::Utilities {

bool VignetteSelector::PrefersPhone(int width, int height) const {
    const int shorter = std::min(width, height);
    if (shorter <= 0) return false;
    // Long over short gives the same result in portrait and landscape: 1920x1080 is 1.78, nearer
    // to 2.17 than to 1.33, so phone.
    const float aspect = static_cast<float>(std::max(width, height)) / static_cast<float>(shorter);
    return std::abs(aspect - phoneAspect) < std::abs(aspect - tabletAspect);
}

void VignetteSelector::OnCreate() {
    const bool phone = PrefersPhone(Engine::Screen::Width(), Engine::Screen::Height());
    if (phoneVignette) phoneVignette->SetActive(phone);
    if (tabletVignette) tabletVignette->SetActive(!phone);
}

}  // namespace Kinetra::UI::Utilities
