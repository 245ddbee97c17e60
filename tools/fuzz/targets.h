// The loaders the fuzzer feeds: each kind of file the game reads, its seed files, and how one
// mutated file is laid out (some loaders read a folder) and loaded.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kinetra::Fuzz {

struct Target {
    std::string name;                              // "scene", "song", ...
    bool json = true;                              // text mutations apply
    std::string fileName;                          // the mutated file's name in its folder
    std::vector<std::filesystem::path> seeds;      // shipped files to mutate
    // Lays out what the loader needs beside the mutated file once (folder is the case's folder).
    std::function<void(const std::filesystem::path& folder)> prepare;
    // Loads the mutated file at path; returns normally when the input was handled.
    std::function<void(const std::filesystem::path& path)> load;
};

// Registers every component type (scene files name them) and lists the targets.
std::vector<Target> MakeTargets(const std::filesystem::path& assets, const std::filesystem::path& sourceRoot);

}  // namespace Kinetra::Fuzz
