// The V4L2 capture devices of this machine: which /dev/video* nodes capture, their names, the
// frame sizes they offer, and the choice of the offered size nearest to a request.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct CameraDeviceInfo {
    std::string path;  // /dev/video0
    std::string name;  // the driver's card name; the path when the device could not be asked
    // False when the device refused to open (no permission): it is listed because it may well be a
    // camera, and asking for permission tells the user how to get access.
    bool accessible = true;
};

// What probing one node says: not a capture device, a capture device with its name, or refused.
struct CameraProbe {
    enum class Result { NotCapture, Capture, Refused };
    Result result = Result::NotCapture;
    std::string name;
};

using CameraProber = std::function<CameraProbe(const std::filesystem::path& node)>;

// Asks the driver (VIDIOC_QUERYCAP) whether the node captures video.
CameraProbe ProbeV4L2Device(const std::filesystem::path& node);

// The video* entries of `directory` that capture, in number order (video2 before video10).
std::vector<CameraDeviceInfo> ListCameraDevices(const std::filesystem::path& directory = "/dev",
                                                const CameraProber& probe = ProbeV4L2Device);

struct CameraMode {
    int width = 0;
    int height = 0;
    std::string pixelFormat;  // FFmpeg's input format name: "mjpeg" or "yuyv422"
    friend bool operator==(const CameraMode&, const CameraMode&) = default;
};

// The discrete frame sizes a device offers in the formats we decode (MJPEG, YUYV); empty when it
// cannot be asked or only offers stepwise ranges.
std::vector<CameraMode> ListCameraModes(const std::filesystem::path& node);

// The offered mode nearest to width × height: smallest sum of the width and height differences,
// ties to the larger mode, then to MJPEG (it leaves bandwidth for the frame rate). None when empty.
std::optional<CameraMode> NearestCameraMode(const std::vector<CameraMode>& modes, int width, int height);

}  // namespace Engine
