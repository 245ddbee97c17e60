// What both stores do with their files besides writing them (WriteFileAtomically) and recovering them
// (engine/file_recovery.h): bounded reads, whether the data folder may be changed, and the check that
// an id from outside names one entry inside a store's folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kinetra::Storage {

// Reads the whole file if it is a regular file of at most `maximumBytes`; otherwise nothing, with the
// reason (naming the path) in `error`.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maximumBytes, std::string& error);

// Whether the stores may change files in the data folder (not when another game holds it or it is
// read-only; see Engine::DataFolder). The first refusal for `what` is logged once.
bool MayChangeFiles(std::string_view what);

// One non-empty path component, not "." or "..", without a separator or NUL, naming a direct child of
// `root` once symbolic links in `root` are resolved.
bool IsSafeChildName(std::string_view name);
std::optional<std::filesystem::path> ChildOf(const std::filesystem::path& root, std::string_view name);

}  // namespace Kinetra::Storage
