// PNG writing through SDL_image.
#include "testing/simulation/png_export.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"

namespace Kinetra::Testing::Simulation {

bool SavePng(const RgbaImage& image, const std::filesystem::path& path) {
    if (image.width <= 0 || image.height <= 0) {
        Engine::Log::Error("Error saving PNG ", path.string(), ": empty image");
        return false;
    }
    // SDL only reads the pixels here, although its signature takes them as mutable.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Engine::Log::Error("Error saving PNG ", path.string(), ": ", SDL_GetError());
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!saved) Engine::Log::Error("Error saving PNG ", path.string(), ": ", IMG_GetError());
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace Kinetra::Testing::Simulation
