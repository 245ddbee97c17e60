/*
 * Answers whether a camera may be used by trying to open it, and remembers the last status for the
 * whole process. Request passes the source to Ask, which resolves it to a device, opens and closes
 * its path and sorts the errno into refused, not there or another problem. Status reads the
 * remembered value and Forget resets it.
 */
#include "engine/camera/camera_permission.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "engine/camera/camera_device.h"

namespace Engine {
namespace {

CameraPermissionStatus& CurrentStatus() {
    static CameraPermissionStatus status = CameraPermissionStatus::NotDetermined;
    return status;
}

CameraPermissionAnswer Ask(const CameraSource& source, const std::filesystem::path& deviceDirectory) {
    // A registered source is no device to be refused; its reader reports what it cannot open.
    if (source.kind == CameraSource::Kind::Scheme) return {CameraPermissionStatus::Authorized, true, {}};
    // Finding nothing is not a refusal, so the status stays Authorized and cameraFound carries the
    // news.
    const auto device = CameraDevice::Find(source, deviceDirectory);
    if (!device) return {CameraPermissionStatus::Authorized, false, "No camera was found (" + source.ToString() + ")"};

    const std::string& path = device->Source().path;
    const bool isDevice = device->Source().kind == CameraSource::Kind::Device;
    // A device is opened for reading and writing, as the probe and mode listing do, while a file
    // needs only to be readable.
    const int fd = ::open(path.c_str(), (isDevice ? O_RDWR : O_RDONLY) | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {CameraPermissionStatus::Authorized, true, {}};
    }
    // Saved at once, because later library calls may change errno while the message is built.
    const int error = errno;
    if (error == EACCES || error == EPERM) {
        if (isDevice)
            return {CameraPermissionStatus::Denied, true,
                    "Access to " + path + " was refused. Add your user to the 'video' group "
                    "(sudo usermod -aG video $USER) and log in again."};
        return {CameraPermissionStatus::Denied, true, "Cannot read " + path + ": " + std::strerror(error)};
    }
    // ENODEV and ENXIO mean that the node exists but has no device behind it, as after unplugging.
    if (error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR)
        return {CameraPermissionStatus::Authorized, false, "No camera was found at " + path};
    // Busy and the like: the camera is there and nobody refused; starting it reports the problem.
    return {CameraPermissionStatus::Authorized, true, {}};
}

}  // namespace

CameraPermissionStatus CameraPermission::Status() { return CurrentStatus(); }

CameraPermissionAnswer CameraPermission::Request(const CameraSource& source, const std::filesystem::path& deviceDirectory) {
    CameraPermissionAnswer answer = Ask(source, deviceDirectory);
    CurrentStatus() = answer.status;
    return answer;
}

void CameraPermission::Forget() { CurrentStatus() = CameraPermissionStatus::NotDetermined; }

}  // namespace Engine
