/*
 * Turns the text of a camera option into a CameraSource and back, and holds the process-wide
 * source and pacing. Parse tries the fixed words, then the built-in prefixes, then registered
 * schemes, and takes anything left as a device path. The settings live in function-local statics,
 * which are built on first use and so do not depend on initialisation order between files.
 */
#include "engine/camera/camera_source.h"

#include <stdexcept>
#include <utility>

#include "engine/camera/camera_source_schemes.h"
#include "engine/errors.h"

namespace Engine {
namespace {

constexpr std::string_view filePrefix = "file:";
constexpr std::string_view imagePrefix = "image:";

CameraSource& CurrentSource() {
    static CameraSource source;
    return source;
}

CameraPacing& CurrentPacing() {
    static CameraPacing pacing = CameraPacing::RealTime;
    return pacing;
}

// The error quotes the whole text, prefix included, so the user sees what was typed.
CameraSource WithPath(CameraSource::Kind kind, std::string_view text, std::string_view prefix, std::string scheme = {}) {
    std::string path(text.substr(prefix.size()));
    if (path.empty()) throw std::invalid_argument("Camera source \"" + std::string(text) + "\" names no path");
    return CameraSource{kind, std::move(path), std::move(scheme)};
}

}  // namespace

CameraSource CameraSource::Parse(std::string_view text) {
    if (text.empty() || text == "auto") return CameraSource{Kind::Auto, {}};
    if (text == "none") return CameraSource{Kind::None, {}};
    if (text.starts_with(filePrefix)) return WithPath(Kind::File, text, filePrefix);
    if (text.starts_with(imagePrefix)) return WithPath(Kind::Image, text, imagePrefix);
    // A colon alone proves nothing, since device paths may contain one; without a registered
    // scheme the text falls through to Device. The built-in prefixes were tested earlier, so a
    // scheme named "file" would not be reached.
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const std::string_view scheme = text.substr(0, colon);
        // The prefix includes the colon: with "sim" registered, "sim:x" has its colon at 3, so
        // four characters are cut and the path is "x".
        if (CameraSourceSchemes::IsRegistered(scheme)) return WithPath(Kind::Scheme, text, text.substr(0, colon + 1), std::string(scheme));
    }
    return CameraSource{Kind::Device, std::string(text)};
}

std::string CameraSource::ToString() const {
    switch (kind) {
        case Kind::Auto: return "auto";
        case Kind::None: return "none";
        case Kind::Device: return path;
        case Kind::File: return std::string(filePrefix) + path;
        case Kind::Image: return std::string(imagePrefix) + path;
        case Kind::Scheme: return scheme + ":" + path;
    }
    // Reached only by a value outside the enumerators; a new kind needs its own case above.
    throw NotImplementedError::For(kind);
}

const CameraSource& CameraSettings::Source() { return CurrentSource(); }
void CameraSettings::SetSource(CameraSource source) { CurrentSource() = std::move(source); }
CameraPacing CameraSettings::Pacing() { return CurrentPacing(); }
void CameraSettings::SetPacing(CameraPacing pacing) { CurrentPacing() = pacing; }

}  // namespace Engine
