// One camera as the game talks to it: a source resolved to a device path, file or still, with its
// name and the preview resolution asked for. Opening it is CameraOutput's job.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/camera/camera_source.h"

namespace Engine {

class CameraDevice {
public:
    // The camera `source` names: Auto is the first capture device listed in `deviceDirectory`; None
    // is no camera. Device, file, image and scheme paths are taken as they are (checked when opened).
    static std::optional<CameraDevice> Find(const CameraSource& source, const std::filesystem::path& deviceDirectory = "/dev");

    CameraDevice(CameraSource source, std::string name) : source_(std::move(source)), name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // Never Auto or None.
    const CameraSource& Source() const { return source_; }

    // The size to ask for when the device starts; a device picks its nearest offered mode, files and
    // stills keep their own size.
    void SetPreviewResolution(int width, int height) { resolution_ = std::make_pair(width, height); }
    const std::optional<std::pair<int, int>>& PreviewResolution() const { return resolution_; }

private:
    CameraSource source_;
    std::string name_;
    std::optional<std::pair<int, int>> resolution_;
};

}  // namespace Engine
