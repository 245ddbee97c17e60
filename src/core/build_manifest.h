// The manifest the build writes beside the game (commit, branch, build number, ...), read once for the
// version read-out.
#pragma once
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

namespace Orvo::CommonToolkit::BuildTools {

struct CloudBuildManifestData {
    static constexpr const char* valueNotLoaded = "<N/A>";

    std::string scmCommitId = valueNotLoaded;
    std::string scmBranch = valueNotLoaded;
    std::string buildNumber = valueNotLoaded;
    std::string buildStartTime = valueNotLoaded;
    std::string projectId = valueNotLoaded;
    std::string bundleId = valueNotLoaded;
    std::string engineVersion = valueNotLoaded;
    std::string xcodeVersion = valueNotLoaded;
    std::string cloudBuildTargetName = valueNotLoaded;

    // Fields absent from (or not text in) the JSON keep "<N/A>".
    static CloudBuildManifestData FromJson(const nlohmann::json& json);
};

class CloudBuildManifest {
public:
    // Reads the manifest on first access; later accesses return the same record.
    static const CloudBuildManifestData& ManifestData();
    static bool HasLoaded() { return hasLoaded; }

    // Where the manifest is looked for: $KINETRA_BUILD_MANIFEST, else the file the build wrote.
    static std::filesystem::path ManifestPath();
    // The key under which the build writes the engine's version.
    static constexpr const char* EngineVersionKey = "engineBuildVersion";

    // Tests and tools: forget the record so the next access reads again.
    static void ResetForTests();

private:
    static inline bool hasLoaded = false;
    static inline CloudBuildManifestData cloudBuildManifestData;
};

}  // namespace Orvo::CommonToolkit::BuildTools
