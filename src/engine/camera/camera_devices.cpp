/*
 * Finds cameras by probing numbered video nodes through V4L2 ioctls, and picks a capture size from
 * what a node offers. ListCameraDevices scans a directory, sorts the matching nodes and asks a
 * probe about each, by default ProbeV4L2Device. ListCameraModes opens one node and enumerates its
 * sizes, and NearestCameraMode ranks such a list without touching the device. Nothing is kept
 * between calls: each descriptor lives in a local FileHandle, so it is closed on every return
 * path.
 */
#include "engine/camera/camera_devices.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Engine {
namespace {

// An open file descriptor, closed with the object.
class FileHandle {
public:
    explicit FileHandle(const std::filesystem::path& node) : fd_(::open(node.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would hold the same descriptor number and close it a second time, perhaps after the
    // number was reused for another file.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A signal can interrupt an ioctl before it finishes, so EINTR means ask again; any other failure
// returns -1 with errno still set.
int Control(int fd, unsigned long request, void* argument) {
    int result = 0;
    do result = ::ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

// The number after "video", or none for other names.
std::optional<int> VideoNodeNumber(const std::string& name) {
    constexpr std::string_view prefix = "video";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
    int number = 0;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    const auto [last, error] = std::from_chars(begin, end, number);
    // The digits must reach the end of the name: "video10" gives 10, while "video1a" stops at the
    // "a" and is rejected.
    if (error != std::errc() || last != end) return std::nullopt;
    return number;
}

// A null result tells ListCameraModes to skip the format.
const char* FormatName(std::uint32_t fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_MJPEG: return "mjpeg";
        case V4L2_PIX_FMT_YUYV: return "yuyv422";
        default: return nullptr;
    }
}

}  // namespace

CameraProbe ProbeV4L2Device(const std::filesystem::path& node) {
    const FileHandle device(node);
    if (!device.IsOpen())
        return CameraProbe{errno == EACCES || errno == EPERM ? CameraProbe::Result::Refused : CameraProbe::Result::NotCapture, {}};
    v4l2_capability capability{};
    // A node that does not answer the query is no V4L2 device; the default CameraProbe says
    // NotCapture.
    if (Control(device.Get(), VIDIOC_QUERYCAP, &capability) != 0) return {};
    // Metadata nodes of the same camera report the camera's capabilities in `capabilities`; the
    // node's own are in `device_caps`.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) return {};
    const auto* card = reinterpret_cast<const char*>(capability.card);
    // The card name is a fixed-size array, so strnlen bounds the read even if no terminator is
    // found.
    return CameraProbe{CameraProbe::Result::Capture, std::string(card, strnlen(card, sizeof capability.card))};
}

std::vector<CameraDeviceInfo> ListCameraDevices(const std::filesystem::path& directory, const CameraProber& probe) {
    std::vector<std::pair<int, std::filesystem::path>> nodes;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (const auto number = VideoNodeNumber(entry.path().filename().string())) nodes.emplace_back(*number, entry.path());
    }
    // Pairs compare by number first; sorted as text, "video10" would come before "video2".
    std::sort(nodes.begin(), nodes.end());

    std::vector<CameraDeviceInfo> devices;
    for (const auto& [number, node] : nodes) {
        const CameraProbe answer = probe(node);
        if (answer.result == CameraProbe::Result::NotCapture) continue;
        const bool accessible = answer.result == CameraProbe::Result::Capture;
        devices.push_back(CameraDeviceInfo{node.string(), answer.name.empty() ? node.string() : answer.name, accessible});
    }
    return devices;
}

std::vector<CameraMode> ListCameraModes(const std::filesystem::path& node) {
    std::vector<CameraMode> modes;
    const FileHandle device(node);
    if (!device.IsOpen()) return modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver has no count to ask for: the enumeration ends when an index past the last format
    // makes the call fail.
    for (format.index = 0; Control(device.Get(), VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        const char* name = FormatName(format.pixelformat);
        if (!name) continue;
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; Control(device.Get(), VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            // Stepwise and continuous sizes describe a range, not a list, and the discrete fields
            // would be meaningless.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
            modes.push_back(CameraMode{static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height), name});
        }
    }
    return modes;
}

std::optional<CameraMode> NearestCameraMode(const std::vector<CameraMode>& modes, int width, int height) {
    // Smaller keys win, so the area is negated to favour the larger mode. For 1280x720, the mode
    // 1920x1080 is 640 + 360 = 1000 away and 640x480 is 640 + 240 = 880, so 640x480 is chosen.
    const auto key = [&](const CameraMode& mode) {
        const int distance = std::abs(mode.width - width) + std::abs(mode.height - height);
        return std::make_tuple(distance, -mode.width * mode.height, mode.pixelFormat == "mjpeg" ? 0 : 1);
    };
    const auto best = std::min_element(modes.begin(), modes.end(),
                                       [&](const CameraMode& left, const CameraMode& right) { return key(left) < key(right); });
    if (best == modes.end()) return std::nullopt;
    return *best;
}

}  // namespace Engine
