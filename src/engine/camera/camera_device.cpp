/*
 * Resolves a camera source into a named device, listing the capture devices only for the automatic
 * choice and then storing the first one's path as a plain device source.
 */
#include "engine/camera/camera_device.h"

#include "engine/camera/camera_devices.h"
#include "engine/errors.h"

namespace Engine {

std::optional<CameraDevice> CameraDevice::Find(const CameraSource& source, const std::filesystem::path& deviceDirectory) {
    switch (source.kind) {
        case CameraSource::Kind::None: return std::nullopt;
        case CameraSource::Kind::Auto: {
            const auto devices = ListCameraDevices(deviceDirectory);
            if (devices.empty()) return std::nullopt;
            return CameraDevice(CameraSource{CameraSource::Kind::Device, devices.front().path}, devices.front().name);
        }
        case CameraSource::Kind::Device: {
            // The probe supplies only the name here; without one, the path stands in.
            const CameraProbe probe = ProbeV4L2Device(source.path);
            return CameraDevice(source, probe.name.empty() ? source.path : probe.name);
        }
        case CameraSource::Kind::File:
        case CameraSource::Kind::Image:
        case CameraSource::Kind::Scheme: return CameraDevice(source, std::filesystem::path(source.path).filename().string());
    }
    // Reached only by a kind outside the cases above.
    throw NotImplementedError::For(source.kind);
}

}  // namespace Engine
