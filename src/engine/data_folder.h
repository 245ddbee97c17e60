// One data folder, one game: the persistent-data folder is claimed at start-up with an advisory lock
// (flock on "kinetra.lock" inside it) and checked for writing. A folder that cannot be created, is
// read-only, or is held by another running game puts the process in "nothing will be saved" mode:
// SavingEnabled() is false, every store (preferences, profiles, high scores) leaves its files alone,
// and Notice() holds the sentence to show the player.
//
// Main thread: Claim and Release. SavingEnabled and Notice may be read from any thread.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

enum class DataFolderProblem {
    None,
    Unusable,  // cannot be created, or is not a folder
    ReadOnly,  // exists, but nothing can be written in it
    InUse,     // another process holds the lock
};

struct DataFolderClaim {
    DataFolderProblem problem = DataFolderProblem::None;
    std::string message;  // empty when there is no problem
};

class DataFolder {
public:
    // Creates the folder if needed, checks that it can be written and takes the lock. Any problem
    // turns saving off (until Release) and is returned with a message naming the folder.
    static DataFolderClaim Claim(const std::filesystem::path& folder);
    // Gives the lock back and turns saving on again (tests; the end of the process releases it too).
    static void Release();
    static bool SavingEnabled();
    // "" when saving is on; otherwise the message of the failed claim.
    static std::string Notice();
    // "kinetra.lock"
    static constexpr const char* LockFileName = "kinetra.lock";
};

}  // namespace Engine
