/*
 * Draws textured triangles and rectangles through one SDL renderer, which targets either a window
 * or an in-memory surface. A frame runs from BeginFrame through the draw calls to Present, with
 * any read-back before Present; BeginOffscreen and EndOffscreen can divert part of the drawing to
 * a second target. Callers use y-up coordinates, turned over with height_ at the last moment. The
 * draw calls go through Upload, which keeps an SDL copy of a texture's pixels current by version
 * number. The texture records which display owns that copy and the display lists its textures, so
 * whichever goes first can release the link.
 */
#include "engine/render/display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/log.h"
#include "engine/render/texture.h"

namespace Engine {
namespace {

// RGBA bytes into ARGB8888 (bytes B, G, R, A): red and blue change places. Four pixels per step; a
// streaming camera image is converted every frame, and SDL's generic converter is slower.
void RgbaToArgb(const std::uint8_t* from, int width, int height, std::uint8_t* to, int toPitch) {
    for (int row = 0; row < height; ++row) {
        // Source rows are packed without gaps, while target rows lie toPitch bytes apart, which
        // can be more than width * 4.
        const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(row) * width * 4;
        std::uint8_t* out = to + static_cast<std::ptrdiff_t>(row) * toPitch;
        int column = 0;
#if defined(__SSE2__)
        // A pixel loads as a little-endian integer, so R 11, G 22, B 33, A FF (hex) reads
        // FF332211. Green and alpha stay in place (FF002200), red moves up 16 bits (00110000),
        // blue moves down (00000033), and the three join to FF112233, stored as bytes 33 22 11 FF.
        const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
        const __m128i low = _mm_set1_epi32(0x000000FF);
        for (; column + 4 <= width; column += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + column * 4));
            const __m128i red = _mm_slli_epi32(_mm_and_si128(four, low), 16);
            const __m128i blue = _mm_and_si128(_mm_srli_epi32(four, 16), low);
            const __m128i swapped = _mm_or_si128(_mm_and_si128(four, greenAlpha), _mm_or_si128(red, blue));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column * 4), swapped);
        }
#endif
        // Finishes what the four-pixel steps left over: for a width of 10 they cover columns 0 to
        // 7 and this loop does 8 and 9. Without SSE2 it converts the whole row.
        for (; column < width; ++column) {
            out[column * 4] = in[column * 4 + 2];
            out[column * 4 + 1] = in[column * 4 + 1];
            out[column * 4 + 2] = in[column * 4];
            out[column * 4 + 3] = in[column * 4 + 3];
        }
    }
}

// The display opened last; each one remembers its predecessor in previous_, so closing it can
// bring that one back.
Display* currentDisplay = nullptr;

// A variable that is set but empty counts as not set.
bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool HasWindowSystem() { return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY"); }

std::unique_ptr<Display> Display::Open(const DisplayOptions& options) {
    // Owned from the start, so a throw further down runs the destructor, which releases whatever
    // had been created by then. The display becomes current only after every step that can throw.
    std::unique_ptr<Display> display(new Display());
    const bool headless = options.headless || !HasWindowSystem();
    if (!headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        display->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            options.width, options.height,
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!display->window_) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        display->renderer_ = SDL_CreateRenderer(display->window_, -1, flags);
        if (!display->renderer_) {
            Log::Warning("No accelerated renderer (", SDL_GetError(), "); drawing in software");
            display->renderer_ = SDL_CreateRenderer(display->window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!display->renderer_) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
    } else {
        // Events still flow (quit, injected input) without a video driver.
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        display->target_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!display->target_) throw std::runtime_error(std::string("off-screen target: ") + SDL_GetError());
        display->renderer_ = SDL_CreateSoftwareRenderer(display->target_);
        if (!display->renderer_) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
    }
    // This is the resting blend mode for solid fills; DrawRect switches it off for opaque ones and
    // must put it back.
    SDL_SetRenderDrawBlendMode(display->renderer_, SDL_BLENDMODE_BLEND);
    display->RefreshSize();
    display->previous_ = currentDisplay;
    currentDisplay = display.get();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(display->renderer_, &info);
    Log::Info("Display ", display->width_, "x", display->height_, headless ? " headless" : " windowed", " (",
              info.name ? info.name : "?", ")");
    return display;
}

Display* Display::Current() { return currentDisplay; }

Display::~Display() {
    // A Texture can outlive its display, so its handle and owner are cleared here; otherwise it
    // would keep pointing at a destroyed display and a freed SDL texture.
    for (Texture* texture : uploaded_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->uploaded_));
        texture->uploaded_ = nullptr;
        texture->uploadOwner_ = nullptr;
    }
    if (offscreen_) SDL_DestroyTexture(offscreen_);
    // The renderer draws into the surface or the window, so it has to go before either of them.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    if (currentDisplay == this) currentDisplay = previous_;
}

void Display::RefreshSize() {
    int width = 0;
    int height = 0;
    // The size comes from the renderer in real pixels, which on a high-DPI screen differs from the
    // window's size. A failed query or a zero size keeps the last known values.
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    Screen::SetSize(width, height);
}

void Display::BeginFrame(Color clearColor) {
    // A clip left pushed at the end of the previous frame must not carry over into this one.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor.RedByte(), clearColor.GreenByte(), clearColor.BlueByte(),
                           clearColor.AlphaByte());
    SDL_RenderClear(renderer_);
}

void Display::Present() { SDL_RenderPresent(renderer_); }

PixelImage Display::ReadPixels() const {
    PixelImage image(width_, height_);
    // RGBA32 means the byte order R, G, B, A on any platform, as PixelImage stores it. A failed
    // read is only logged; the caller still gets an image of the full size.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width_ * 4) != 0)
        Log::Error("Cannot read the frame back: ", SDL_GetError());
    return image;
}

bool Display::SaveScreenshot(const std::filesystem::path& path) const {
    PixelImage image = ReadPixels();
    // The frame is opaque; a window's back buffer may leave alpha undefined.
    for (std::size_t offset = 3; offset < image.rgba.size(); offset += 4) image.rgba[offset] = 255;
    return image.SavePng(path);
}

// Passes do not nest: a second call before EndOffscreen returns false and changes nothing. The
// target texture is kept between passes and made anew only when the requested size differs. With a
// 1280x720 screen and a 640x360 target the scale becomes 0.5 on both axes, so callers go on
// drawing in screen coordinates.
bool Display::BeginOffscreen(int width, int height, Color clearColor) {
    if (offscreenActive_ || width <= 0 || height <= 0) return false;
    if (offscreen_ && (offscreenWidth_ != width || offscreenHeight_ != height)) {
        SDL_DestroyTexture(offscreen_);
        offscreen_ = nullptr;
    }
    if (!offscreen_) {
        offscreen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!offscreen_) {
            if (!offscreenFailureLogged_) Log::Error("Cannot create an off-screen target: ", SDL_GetError());
            offscreenFailureLogged_ = true;
            return false;
        }
        offscreenWidth_ = width;
        offscreenHeight_ = height;
    }
    if (SDL_SetRenderTarget(renderer_, offscreen_) != 0) {
        if (!offscreenFailureLogged_) Log::Error("Cannot draw off-screen: ", SDL_GetError());
        offscreenFailureLogged_ = true;
        return false;
    }
    // Setting a target resets the scale; screen coordinates map onto the whole target.
    SDL_RenderSetScale(renderer_, static_cast<float>(width) / static_cast<float>(width_),
                       static_cast<float>(height) / static_cast<float>(height_));
    offscreenActive_ = true;
    // The screen's clips are set aside rather than applied, so the pass starts unclipped and
    // EndOffscreen can put them back.
    savedClips_.swap(clips_);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor.RedByte(), clearColor.GreenByte(), clearColor.BlueByte(),
                           clearColor.AlphaByte());
    SDL_RenderClear(renderer_);
    return true;
}

bool Display::ReadOffscreen(std::uint8_t* bgra, int stride) const {
    // Outside a pass the renderer's target is the screen, and the read would return the wrong
    // picture. The caller's buffer must hold stride bytes for each row of the off-screen target.
    if (!offscreenActive_) return false;
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bgra, stride) == 0;
}

void Display::EndOffscreen() {
    if (!offscreenActive_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    offscreenActive_ = false;
    // Brings back the screen's stack; clips the pass left behind are dropped with the clear.
    // ApplyClip then hands the top one to SDL, so that renderer and stack agree again.
    clips_.swap(savedClips_);
    savedClips_.clear();
    ApplyClip();
}

// Drops only the SDL copy; the texture's own pixels stay. With the owner cleared, the version
// check in Upload cannot match, so the next draw uploads again.
void Display::Forget(Texture& texture) {
    if (texture.uploaded_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.uploaded_));
    texture.uploaded_ = nullptr;
    texture.uploadOwner_ = nullptr;
    uploaded_.erase(&texture);
}

// Returns the SDL copy of the texture, creating or refilling it when needed, or null when there
// are no pixels or SDL cannot create it. The cast is there because the upload bookkeeping lives in
// the texture itself, while drawing takes it as const.
SDL_Texture* Display::Upload(const Texture& constTexture) {
    auto& texture = const_cast<Texture&>(constTexture);
    if (texture.uploadOwner_ == this && texture.uploadedVersion_ == texture.Version())
        return static_cast<SDL_Texture*>(texture.uploaded_);
    const PixelImage& pixels = texture.Pixels();
    if (pixels.Empty()) return nullptr;
    // An SDL texture works only with the renderer that made it, so another display has to release
    // its copy first. Forget also nulls uploaded_, which is why the handle is read after this
    // line.
    if (texture.uploadOwner_ && texture.uploadOwner_ != this) texture.uploadOwner_->Forget(texture);
    auto* sdlTexture = static_cast<SDL_Texture*>(texture.uploaded_);
    // An SDL texture cannot change its size, so new dimensions need a new one; changed pixels of
    // the same size reuse it.
    if (sdlTexture && (texture.uploadedWidth_ != pixels.width || texture.uploadedHeight_ != pixels.height)) {
        Forget(texture);
        sdlTexture = nullptr;
    }
    if (!sdlTexture) {
        // ARGB8888 is what both the software target and the GPU renderers blend fastest.
        sdlTexture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       texture.IsStreaming() ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                       pixels.width, pixels.height);
        if (!sdlTexture) {
            Log::Error("Cannot create a texture: ", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdlTexture,
                                texture.filter == TextureFilter::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        texture.uploaded_ = sdlTexture;
        texture.uploadOwner_ = this;
        texture.uploadedWidth_ = pixels.width;
        texture.uploadedHeight_ = pixels.height;
        uploaded_.insert(&texture);
    }
    if (texture.IsStreaming()) {
        // Streaming pixels are converted straight into the locked memory, which saves a copy. SDL
        // chooses the pitch, so it must not be assumed to be width * 4.
        void* locked = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(sdlTexture, nullptr, &locked, &pitch) == 0) {
            RgbaToArgb(pixels.rgba.data(), pixels.width, pixels.height, static_cast<std::uint8_t*>(locked), pitch);
            SDL_UnlockTexture(sdlTexture);
        }
    } else {
        // A static texture cannot be locked, so the pixels go through a scratch buffer that is
        // kept from one upload to the next.
        conversion_.resize(pixels.rgba.size());
        RgbaToArgb(pixels.rgba.data(), pixels.width, pixels.height, conversion_.data(), pixels.width * 4);
        SDL_UpdateTexture(sdlTexture, nullptr, conversion_.data(), pixels.width * 4);
    }
    texture.uploadedVersion_ = texture.Version();
    return sdlTexture;
}

void Display::DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                            int indexCount) {
    SDL_Texture* sdlTexture = texture ? Upload(*texture) : nullptr;
    // Without this return, a texture that failed to upload would show as plain coloured triangles.
    if (texture && !sdlTexture) return;
    if (sdlTexture) {
        // Tint and blend mode stick to the SDL texture, and DrawRect may have changed them. Here
        // the vertex colours carry the tint, so all three go back to neutral.
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    }
    sdlVertices_.resize(static_cast<std::size_t>(vertexCount));
    for (int index = 0; index < vertexCount; ++index) {
        const Vertex& vertex = vertices[index];
        // Only the position is turned over: at a height of 720, y = 700 becomes 20. The v
        // coordinate already runs down from the top row.
        sdlVertices_[static_cast<std::size_t>(index)] =
            SDL_Vertex{{vertex.position.x, FlipY(vertex.position.y)},
                       {vertex.color.RedByte(), vertex.color.GreenByte(), vertex.color.BlueByte(), vertex.color.AlphaByte()},
                       {vertex.uv.x, vertex.uv.y}};
    }
    SDL_RenderGeometry(renderer_, sdlTexture, sdlVertices_.data(), vertexCount, indices, indexCount);
}

void Display::DrawRect(const Texture* texture, Rect worldRect, Rect uvRect, Color tint, bool flipX, bool flipY) {
    if (worldRect.width <= 0 || worldRect.height <= 0 || tint.a <= 0) return;
    // SDL wants the top edge: with height_ 720, a rectangle at y = 100 that is 50 high starts at
    // 720 - 150 = 570.
    const SDL_FRect destination{worldRect.x, FlipY(worldRect.y + worldRect.height), worldRect.width, worldRect.height};
    // Opaque drawing skips blending, which is most of the cost of a software frame.
    const bool opaque = tint.AlphaByte() == 255 && (!texture || texture->opaque);
    if (!texture) {
        SDL_SetRenderDrawColor(renderer_, tint.RedByte(), tint.GreenByte(), tint.BlueByte(), tint.AlphaByte());
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer_, &destination);
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Texture* sdlTexture = Upload(*texture);
    if (!sdlTexture) return;
    const float textureWidth = static_cast<float>(texture->Width());
    const float textureHeight = static_cast<float>(texture->Height());
    // Converts uv to whole texels: on a texture 64 wide, x 0.25 and width 0.5 give column 16 and
    // 32 columns. A slice that rounds to nothing still takes one texel, so it does not vanish.
    const SDL_Rect source{static_cast<int>(std::lround(uvRect.x * textureWidth)),
                          static_cast<int>(std::lround(uvRect.y * textureHeight)),
                          std::max(1, static_cast<int>(std::lround(uvRect.width * textureWidth))),
                          std::max(1, static_cast<int>(std::lround(uvRect.height * textureHeight)))};
    SDL_SetTextureColorMod(sdlTexture, tint.RedByte(), tint.GreenByte(), tint.BlueByte());
    SDL_SetTextureAlphaMod(sdlTexture, tint.AlphaByte());
    SDL_SetTextureBlendMode(sdlTexture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The two flags are combined as an integer because SDL's enum has no value for both flips
    // together.
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, sdlTexture, &source, &destination, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Each entry on the stack is already cut to the one below it, so ApplyClip and ClipsAway need to
// look only at the top.
void Display::PushClip(Rect worldRect) {
    if (!clips_.empty()) {
        const Rect& outer = clips_.back();
        const glm::vec2 min = glm::max(outer.Min(), worldRect.Min());
        // The outer max keeps separate rectangles from giving a negative size: with 0..100 outside
        // and 150..200 pushed, min is 150 and max becomes 150, a width of 0.
        const glm::vec2 max = glm::max(min, glm::min(outer.Max(), worldRect.Max()));
        worldRect = Rect::FromMinMax(min, max);
    }
    clips_.push_back(worldRect);
    ApplyClip();
}

void Display::PopClip() {
    // Popping an empty stack is harmless and leaves drawing unclipped.
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void Display::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& clip = clips_.back();
    // Edges round outwards, so partly covered pixels stay visible: at a height of 720, a clip at y
    // = 10.5 that is 20 high spans 689.5 to 709.5 and becomes rows 689 to 710.
    const int left = static_cast<int>(std::floor(clip.x));
    const int top = static_cast<int>(std::floor(FlipY(clip.y + clip.height)));
    const int right = static_cast<int>(std::ceil(clip.x + clip.width));
    const int bottom = static_cast<int>(std::ceil(FlipY(clip.y)));
    // An empty clip must hide everything; SDL treats a zero-sized rectangle as "no clip".
    const SDL_Rect rect{left, top, std::max(1, right - left), std::max(1, bottom - top)};
    if (right <= left || bottom <= top) {
        // One pixel wholly outside the target, so no drawing gets through.
        const SDL_Rect outside{-10, -10, 1, 1};
        SDL_RenderSetClipRect(renderer_, &outside);
        return;
    }
    SDL_RenderSetClipRect(renderer_, &rect);
}

}  // namespace Engine
