// Camera permission with Linux semantics: there is no system prompt, so asking opens the chosen
// device. Authorised when it opens, denied when it refuses access (the message says how to get
// access); a camera that is not there is no refusal: the answer is authorised with cameraFound false.
// A registered scheme's source is authorised without asking (it is no device).
// The status is "not determined" until the first request of the run. Main thread.
#pragma once

#include <filesystem>
#include <string>

#include "engine/camera/camera_source.h"

namespace Engine {

enum class CameraPermissionStatus { NotDetermined, Denied, Authorized };

struct CameraPermissionAnswer {
    CameraPermissionStatus status = CameraPermissionStatus::NotDetermined;
    bool cameraFound = false;
    std::string message;  // for the log and the user; empty when a camera opened
};

class CameraPermission {
public:
    // The answer of the last request, without asking.
    static CameraPermissionStatus Status();
    static CameraPermissionAnswer Request(const CameraSource& source, const std::filesystem::path& deviceDirectory = "/dev");
    // Back to "not determined" (a new run; tests).
    static void Forget();
};

}  // namespace Engine
