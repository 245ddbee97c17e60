// Textures: pixels kept in memory plus a version, uploaded by the display when drawn. Keeping the
// pixels on our side lets textures exist before a display opens and lets tests read them back.
// Streaming textures (the camera image) are updated every frame with Update; the upload then
// reuses one streaming GPU texture. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/pixel_image.h"

namespace Engine {

enum class TextureFilter { Point, Bilinear };
// How rows handed to Update are stored: as given, or mirrored left-right (a camera image shown as a
// mirror: mirrored while it is copied anyway, so drawing needs no flipped copy).
enum class TextureMirror { None, Horizontal };

class Texture {
public:
    explicit Texture(PixelImage pixels, bool streaming = false);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    // A texture from a PNG or JPEG file; null, with the reason logged, on failure.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    // A texture under the assets folder, loaded once and shared ("textures/Logo.png"). Two built-in
    // pictures need no file: "builtin:checker" (8 x 8 cells) and "builtin:gradient" (hue sweep).
    static std::shared_ptr<Texture> FromAsset(const std::string& relativePath);

    int Width() const { return pixels_.width; }
    int Height() const { return pixels_.height; }
    const PixelImage& Pixels() const { return pixels_; }
    bool IsStreaming() const { return streaming_; }
    // Bumped by every change; the display re-uploads when it differs from what it holds.
    std::uint64_t Version() const { return version_; }
    TextureFilter filter = TextureFilter::Bilinear;
    // Every pixel has full alpha: drawn untinted it may be copied without blending (much faster in
    // software). Found when loading from files; producers of streaming frames set it themselves.
    bool opaque = false;

    // Replaces the pixels (same or new size).
    void Update(PixelImage pixels);
    // Copies RGBA rows into the texture, keeping its buffer when the size is unchanged.
    void Update(const std::uint8_t* rgba, int width, int height, int pitchBytes, TextureMirror mirror = TextureMirror::None);
    // The pixels are the source's mirrored left-right (the last Update said so): code that maps source
    // coordinates onto the texture takes u = 1 - x.
    bool IsMirroredX() const { return mirroredX_; }

private:
    friend class Display;
    PixelImage pixels_;
    bool streaming_ = false;
    std::uint64_t version_ = 1;
    bool mirroredX_ = false;
    // The display's copy of the pixels (an SDL_Texture), released by whichever of the two goes first.
    class Display* uploadOwner_ = nullptr;
    void* uploaded_ = nullptr;
    std::uint64_t uploadedVersion_ = 0;
    int uploadedWidth_ = 0;
    int uploadedHeight_ = 0;
};

}  // namespace Engine
