/*
 * Loads the build manifest lazily into one shared record. ManifestData finds the path, reads the
 * JSON and has FromJson copy the text fields over the placeholders. When no readable manifest is
 * found, a warning is logged and callers get the placeholder record instead of an error.
 */
#include "core/build_manifest.h"

#include <cstdlib>
#include <fstream>

#include "engine/json_reader.h"
#include "engine/log.h"

#ifndef KINETRA_BUILD_MANIFEST_PATH
#define KINETRA_BUILD_MANIFEST_PATH ""
#endif

namespace Orvo::CommonToolkit::BuildTools {

CloudBuildManifestData CloudBuildManifestData::FromJson(const nlohmann::json& json) {
    CloudBuildManifestData data;
    // Leaves the field alone unless the key holds a string, so a buildNumber written as a JSON
    // number stays at the placeholder.
    const auto take = [&](const char* key, std::string& field) {
        if (json.is_object() && json.contains(key) && json[key].is_string()) field = json[key].get<std::string>();
    };
    take("scmCommitId", data.scmCommitId);
    take("scmBranch", data.scmBranch);
    take("buildNumber", data.buildNumber);
    take("buildStartTime", data.buildStartTime);
    take("projectId", data.projectId);
    take("bundleId", data.bundleId);
    take(CloudBuildManifest::EngineVersionKey, data.engineVersion);
    take("xcodeVersion", data.xcodeVersion);
    take("cloudBuildTargetName", data.cloudBuildTargetName);
    return data;
}

std::filesystem::path CloudBuildManifest::ManifestPath() {
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("KINETRA_BUILD_MANIFEST"); path && *path) return path;
    return KINETRA_BUILD_MANIFEST_PATH;
}

const CloudBuildManifestData& CloudBuildManifest::ManifestData() {
    if (hasLoaded) return cloudBuildManifestData;
    // Set before reading, so a failed attempt also counts as loaded: the file is not tried again
    // and the warning is not repeated on each access.
    hasLoaded = true;
    const auto path = ManifestPath();
    // Opened just to tell a missing file from an invalid one; ReadJson gets the path, not this
    // stream.
    std::ifstream file(path);
    if (path.empty() || !file) {
        Engine::Log::Warning("No cloud build manifest found");
        return cloudBuildManifestData;
    }
    const auto document = Engine::ReadJson(path, Engine::JsonFileKind::DataAsset);
    if (!document) {
        Engine::Log::Warning("Cloud build manifest is not valid: ", document.error);
        return cloudBuildManifestData;
    }
    cloudBuildManifestData = CloudBuildManifestData::FromJson(*document.value);
    return cloudBuildManifestData;
}

void CloudBuildManifest::ResetForTests() {
    hasLoaded = false;
    cloudBuildManifestData = {};
}

}  // namespace Orvo::CommonToolkit::BuildTools
