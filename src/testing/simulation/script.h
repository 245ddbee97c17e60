// Simulation scripts: who is in the picture, how they look and how they move, as a JSON file.
//
// {
//   "width": 640, "height": 480,    frame size in pixels (optional, these defaults)
//   "frameRate": 30,                frames per second (optional, 30)
//   "duration": 4.0,                seconds (optional: the last keyframe's time)
//   "seed": 1,                      noise seed (optional, 0)
//   "noise": 2.0,                   per-channel noise standard deviation in 8-bit levels (optional, 0)
//   "brightness": 1.0,              factor on every pixel (optional, 1)
//   "people": [{
//     "name": "player 1",           (optional)
//     "look": "player1",            "player1" or "player2", or an object of colours overriding the
//                                   person's default look: {"skin", "hair", "shirt", "trousers", "shoes"}
//     "bands": {"leftWrist": "LightGreen", "rightWrist": [215, 35, 35], "rightAnkle": null},
//                                   per limb end, overriding the person's default set: a band colour
//                                   name of the game's table, any RGB, or null for no band
//     "keyframes": [{
//       "time": 0.0,                seconds, increasing from keyframe to keyframe
//       "easing": "linear",         how this keyframe is approached: "linear" or "smooth" (optional)
//       "floor": [320, 450],        point on the floor between the feet, pixels
//       "stature": 330,             figure height, pixels
//       "angles": {"leftArm": [90, 90], "rightLeg": [4, 3]},
//                                   [upper, lower] segment angles in degrees from straight down,
//                                   positive outwards (90 sideways, 180 up)
//       "reach": {"rightWrist": [200, 120], "leftAnkle": [400, 400]},
//                                   put a wrist or ankle at this pixel (elbow or knee bends naturally)
//       "joints": {"nose": [320, 150]} set joints directly, pixels
//     }],
//     "dancer": {                   (optional) the limbs follow the live game's moves (dancer.h)
//       "player": 1,                the player whose moves it dances (optional: the person's index + 1)
//       "skill": "perfect",         "perfect", "sloppy", "idle" or "wrong-limb" (optional, "perfect")
//       "missRate": 0.0,            sloppy: fraction of moves left out, 0 to 1 (optional, 0)
//       "lateSeconds": 0.0,         sloppy: arrives late by up to this many seconds (optional, 0)
//       "seed": 1                   (optional, 1)
//     }
//   }]
// }
//
// A script with a dancer has no end: its camera never loops it, and after the last keyframe each
// person holds their floor and stature.
//
// "floor", "stature" and each limb's "angles" carry over from the previous keyframe (the first
// keyframe's defaults: floor [width / 2, 0.94 * height], stature 0.69 * height, a relaxed stance);
// "reach" and "joints" belong to their keyframe alone and are applied in that order after the angles.
// Pixel coordinates run x right and y down from the top-left corner. People may stand partly or wholly
// outside the picture, which is how they walk in and out. A person's default look and bands follow
// their index: person 0 looks like player 1, person 1 like player 2, and so on alternately.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "testing/simulation/dancer.h"
#include "testing/simulation/frame_effects.h"
#include "testing/simulation/look.h"
#include "testing/simulation/timeline.h"

namespace Kinetra::Testing::Simulation {

struct ScriptedPerson {
    std::string name;
    Look look;
    BandSet bands;
    Timeline timeline{{Keyframe{}}};
    std::optional<DancerSettings> dancer;
};

struct Script {
    int width = 640;
    int height = 480;
    double frameRate = 30.0;
    double duration = 0.0;
    FrameEffects effects;
    std::vector<ScriptedPerson> people;

    // A dancer's script plays on for as long as the game runs.
    bool HasDancers() const;

    // Frames at 0, 1 / frameRate, ... up to and including the duration.
    int FrameCount() const;
    double TimeOfFrame(int frameIndex) const { return static_cast<double>(frameIndex) / frameRate; }
};

// What is wrong with a script: "<source>: <field>: <problem>", e.g.
// "walk.json: people[0].keyframes[2].time: must be later than the keyframe before".
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `sourceName` names the script in error messages.
Script ParseScript(const nlohmann::json& document, std::string_view sourceName);
// Reads and parses a script file; a missing or malformed file is a ScriptError naming the file.
Script LoadScript(const std::filesystem::path& path);

}  // namespace Kinetra::Testing::Simulation
