// The output: a resizable SDL2 window with an accelerated, vsynced renderer, or, without a window
// system (or when asked), an off-screen software target of a fixed size. Both draw the same way and
// both can be read back for screenshots. Drawing takes UI world coordinates (pixels, y up).
// Main thread only; one display at a time is current.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/color.h"
#include "engine/render/pixel_image.h"
#include "engine/render/screen.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace Engine {

class Texture;

struct DisplayOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    std::string title = "Kinetra";
    bool vsync = true;
};

// A display server is reachable (DISPLAY or WAYLAND_DISPLAY is set).
bool HasWindowSystem();

struct Vertex {
    glm::vec2 position{0.0f};  // UI world space
    Color color = Color::White();
    glm::vec2 uv{0.0f};  // 0..1 over the texture, v down from the top row
};

class Display {
public:
    // Opens a window, or the off-screen target when options.headless is set or no window system is
    // reachable. Throws std::runtime_error when neither can be created.
    static std::unique_ptr<Display> Open(const DisplayOptions& options);
    static Display* Current();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool IsHeadless() const { return window_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Picks up a new window size (after a resize event); updates Screen.
    void RefreshSize();

    void BeginFrame(Color clearColor);
    void Present();
    // The pixels drawn so far this frame (call before Present).
    PixelImage ReadPixels() const;
    bool SaveScreenshot(const std::filesystem::path& path) const;

    // An off-screen target of its own size (the recorder's frames): drawing between BeginOffscreen and
    // EndOffscreen lands there, scaled from screen coordinates. False (with the reason logged once) when
    // the renderer cannot make one.
    bool BeginOffscreen(int width, int height, Color clearColor);
    // The target's pixels in the renderer's native ARGB8888 (bytes B, G, R, A), top row first.
    bool ReadOffscreen(std::uint8_t* bgra, int stride) const;
    // Back to the screen, with its clip stack as it was.
    void EndOffscreen();
    bool IsOffscreen() const { return offscreenActive_; }

    // Triangles, textured when `texture` is set, blended over what is drawn.
    void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount);
    // An axis-aligned rectangle of a texture (uv rectangle, v down) or, without texture, a solid fill.
    void DrawRect(const Texture* texture, Rect worldRect, Rect uvRect, Color tint, bool flipX = false,
                  bool flipY = false);
    // Clips later drawing to the intersection with `worldRect` until the matching PopClip.
    void PushClip(Rect worldRect);
    void PopClip();
    // Nothing of worldRect would show through the clip now (false without a clip).
    bool ClipsAway(Rect worldRect) const {
        if (clips_.empty()) return false;
        const Rect& clip = clips_.back();
        return worldRect.x >= clip.x + clip.width || worldRect.x + worldRect.width <= clip.x || worldRect.y >= clip.y + clip.height ||
               worldRect.y + worldRect.height <= clip.y;
    }
    // Textures uploaded now (for tests and the benchmark).
    std::size_t UploadedTextureCount() const { return uploaded_.size(); }

    // Called by a texture that goes away first.
    void Forget(Texture& texture);

private:
    Display() = default;
    SDL_Texture* Upload(const Texture& texture);
    void ApplyClip();
    float FlipY(float worldY) const { return static_cast<float>(height_) - worldY; }

    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<Rect> clips_;
    std::unordered_set<Texture*> uploaded_;
    std::vector<std::uint8_t> conversion_;
    std::vector<SDL_Vertex> sdlVertices_;
    Display* previous_ = nullptr;
    SDL_Texture* offscreen_ = nullptr;
    int offscreenWidth_ = 0;
    int offscreenHeight_ = 0;
    bool offscreenActive_ = false;
    bool offscreenFailureLogged_ = false;
    std::vector<Rect> savedClips_;
};

}  // namespace Engine
