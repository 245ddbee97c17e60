/*
 * Holds the output's size and safe area in file-level variables behind static accessors, so
 * callers share the last values set.
 */
#include "engine/render/screen.h"

namespace Engine {
namespace {
int screenWidth = 1280;
int screenHeight = 720;
Rect safeAreaOverride{};
}  // namespace

int Screen::Width() { return screenWidth; }
int Screen::Height() { return screenHeight; }

void Screen::SetSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

Rect Screen::SafeArea() {
    // Both sides must be positive: an override 0 wide and 500 high yields the whole screen.
    if (safeAreaOverride.width > 0 && safeAreaOverride.height > 0) return safeAreaOverride;
    return {0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}

void Screen::SetSafeAreaOverride(Rect area) { safeAreaOverride = area; }

float Screen::Dpi() { return 96.0f; }

}  // namespace Engine
