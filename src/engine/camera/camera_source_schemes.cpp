/*
 * Keeps one table of camera source schemes for the whole process and opens sources through it.
 * Registering, removing, asking and opening all reach the table through TheRegistry and hold its
 * mutex while they touch it. Open looks up the source's scheme, takes the factory out of the
 * table, runs it with the path and the interrupt flag, and reports failures as CameraError
 * messages that name the source.
 */
#include "engine/camera/camera_source_schemes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/camera/camera_error.h"
#include "engine/camera/camera_source.h"

namespace Engine {
namespace {

struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets find and contains take a string_view without building a
    // std::string.
    std::map<std::string, CameraSourceSchemes::Factory, std::less<>> factories;
};

Registry& TheRegistry() {
    // Built on the first call, so registering from another file's static initialiser works; the
    // language makes that first construction thread-safe.
    static Registry registry;
    return registry;
}

bool IsValidSchemeName(std::string_view scheme) {
    // The casts to unsigned char are needed because the cctype functions are undefined for the
    // negative values a plain char may hold.
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char letter) {
        return std::isalnum(static_cast<unsigned char>(letter)) || letter == '+' || letter == '-' || letter == '.';
    });
}

}  // namespace

void CameraSourceSchemes::Register(std::string_view scheme, Factory factory) {
    if (!IsValidSchemeName(scheme)) throw std::invalid_argument("Camera source scheme \"" + std::string(scheme) + "\" is not a valid name");
    if (scheme == "file" || scheme == "image" || scheme == "auto" || scheme == "none")
        throw std::invalid_argument("Camera source scheme \"" + std::string(scheme) + "\" is built in");
    if (!factory) throw std::invalid_argument("Camera source scheme \"" + std::string(scheme) + "\" has no factory");
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.insert_or_assign(std::string(scheme), std::move(factory));
}

bool CameraSourceSchemes::Unregister(std::string_view scheme) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.factories.find(scheme);
    if (found == registry.factories.end()) return false;
    registry.factories.erase(found);
    return true;
}

bool CameraSourceSchemes::IsRegistered(std::string_view scheme) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.factories.contains(scheme);
}

std::unique_ptr<CameraFrameReader> CameraSourceSchemes::Open(const CameraSource& source, const std::atomic<bool>& interrupt) {
    Factory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.factories.find(source.scheme);
        if (found == registry.factories.end())
            throw CameraError("cannot open " + source.ToString() + ": no camera source is registered as \"" + source.scheme + "\"");
        // A copy, so the factory runs outside the lock (it may take long, or register schemes itself).
        factory = found->second;
    }
    std::unique_ptr<CameraFrameReader> reader;
    try {
        reader = factory(source.path, interrupt);
    } catch (const CameraError&) {
        // Passed on unchanged, so a factory's own camera error does not get a second "cannot open"
        // prefix.
        throw;
    } catch (const std::exception& error) {
        throw CameraError("cannot open " + source.ToString() + ": " + error.what());
    }
    if (!reader) throw CameraError("cannot open " + source.ToString() + ": its source gave no reader");
    return reader;
}

}  // namespace Engine
