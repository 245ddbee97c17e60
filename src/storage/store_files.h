// What both stores do with their files besides writing them: bounded reads, setting a bad file aside
// as "<name>.corrupt" (numbered when taken) so nothing replaces it, clearing temporaries that a killed
// writer left behind, and the check that an id from outside names one entry inside a store's folder.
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

// Renames `file` to "<name>.corrupt" (".corrupt.2", ".corrupt.3", ... when taken) and logs where it went.
// Returns the new path, or nothing (logged) when the rename failed.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file);
// Whether a file name is one that KeepAside gives.
bool IsKeptAsideName(std::string_view fileName);

// The atomic writer's temporaries look like "<name>.tmp-<pid>-<n>".
bool IsWriterTemporaryName(std::string_view fileName);
// Deletes writer temporaries in `folder` whose writing process is gone; returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Whether the stores may change files in the data folder (not when another game holds it or it is
// read-only; see Engine::DataFolder). The first refusal for `what` is logged once.
bool MayChangeFiles(std::string_view what);

// One non-empty path component, not "." or "..", without a separator or NUL, naming a direct child of
// `root` once symbolic links in `root` are resolved.
bool IsSafeChildName(std::string_view name);
std::optional<std::filesystem::path> ChildOf(const std::filesystem::path& root, std::string_view name);

}  // namespace Kinetra::Storage
