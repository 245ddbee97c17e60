// The ground truth of a rendered clip, kept beside it as "<clip>.truth.json" so a report on the video
// file can compare the pose model with what was drawn:
//
// {"format": "kinetra-truth", "version": 1, "width": 640, "height": 480, "frameRate": 30,
//  "people": [{"name": "player 1", "bands": [0, 1, 4, 5]}],      worn colour per limb end (-1: none),
//                                                                 in LeftArm, RightArm, LeftLeg, RightLeg order
//  "frames": [[{"inPicture": true, "stature": 300, "joints": [[x, y], ... 13]}, ...], ...]}
//                                                                 per frame, per person, drawn joints in pixels
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "testing/simulation/script.h"
#include "testing/simulation/simulation.h"

namespace Kinetra::Testing::Simulation {

// "<file>: <field>: <problem>".
class TruthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TruthPerson {
    std::string name;
    std::array<int, LimbCount> bands{-1, -1, -1, -1};  // worn combined colour index per limb, -1 for none
};

struct ClipTruth {
    int width = 640;
    int height = 480;
    double frameRate = 30.0;
    std::vector<TruthPerson> people;
    std::vector<std::vector<PersonGroundTruth>> frames;  // [frame][person]
};

// The people of a script with the bands they wear; frames left empty.
ClipTruth TruthOfScript(const Script& script);
// The sidecar's path for a clip: the clip's name followed by ".truth.json".
std::filesystem::path TruthSidecarPath(const std::filesystem::path& clip);

nlohmann::json TruthToJson(const ClipTruth& truth);
// Reads a sidecar; TruthError naming the file and the field when it is malformed.
ClipTruth LoadTruthSidecar(const std::filesystem::path& path);
// Writes it whole or not at all; TruthError when it cannot.
void SaveTruthSidecar(const ClipTruth& truth, const std::filesystem::path& path);

}  // namespace Kinetra::Testing::Simulation
