// PNG writing through the engine's checked writer.
#include "testing/simulation/png_export.h"

#include "engine/log.h"
#include "engine/render/png_writer.h"

namespace Kinetra::Testing::Simulation {

bool SavePng(const RgbaImage& image, const std::filesystem::path& path) {
    // Just a raw pointer to the bytes goes along, so `pixels` must hold width * height * 4 bytes,
    // as Resize leaves it.
    const auto written = Engine::WritePng(path, image.width, image.height, image.pixels.data());
    if (!written) Engine::Log::Error("Error saving PNG ", written.error);
    return written.ok;
}

}  // namespace Kinetra::Testing::Simulation
