// What a loader does with files that did not survive: a file that cannot be read is renamed
// "<name>.corrupt" (".corrupt.2", ".corrupt.3", … when taken) so no later save replaces the only copy,
// and temporaries that a killed WriteFileAtomically left behind are deleted. Loaders call these only
// while DataFolder::SavingEnabled(): a folder held by another game is read, never changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Engine {

// Renames `file` and logs where it went; the new path, or nothing (logged) when the rename failed.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file);
// Whether a file name is one that KeepAside gives.
bool IsKeptAsideName(std::string_view fileName);

// WriteFileAtomically's temporaries look like ".<name>.tmp-<pid>-<n>".
bool IsWriterTemporaryName(std::string_view fileName);
// Deletes the writer temporaries directly in `folder` whose writing process is gone; returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace Engine
