/*
 * Stores a clip's ground truth as JSON and reads it back. On the way out, a truth object starts
 * from the script's size, rate and people, the caller fills in the frames, and the result is
 * converted and written to a path derived from the clip's. On the way in, each value is checked
 * before it is used, and a bad one raises a TruthError naming the file and the field. People are
 * matched by position, so the order in each frame has to be that of the people list.
 */
#include "testing/simulation/truth_sidecar.h"

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/file_writer.h"
#include "engine/json_reader.h"

namespace Kinetra::Testing::Simulation {

namespace {

constexpr std::string_view FormatName = "kinetra-truth";
constexpr int FormatVersion = 1;

// Marked as never returning, so the checks below can go straight on to use the value they have
// just tested.
[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& field, const std::string& problem) {
    throw TruthError(file.string() + ": " + field + ": " + problem);
}

// `field` is the prefix of the member's name, either empty or ending in a dot: "people[2]." with
// the key "bands" reports "people[2].bands: missing". The reference returned points into `object`,
// which must outlive it.
const nlohmann::json& Member(const nlohmann::json& object, const char* key, const std::filesystem::path& file, const std::string& field) {
    if (!object.is_object() || !object.contains(key)) Fail(file, field + key, "missing");
    return object.at(key);
}

// Accepts whole and fractional numbers alike; callers that need a whole number check or convert it
// themselves.
double Number(const nlohmann::json& value, const std::filesystem::path& file, const std::string& field) {
    if (!value.is_number()) Fail(file, field, "must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(file, field, "must be finite");
    return number;
}

}  // namespace

// Leaves `frames` empty for the caller to fill, with one entry per rendered frame and the people
// in the script's order.
ClipTruth TruthOfScript(const Script& script) {
    ClipTruth truth;
    truth.width = script.width;
    truth.height = script.height;
    truth.frameRate = script.frameRate;
    for (const ScriptedPerson& scripted : script.people) {
        TruthPerson person;
        person.name = scripted.name;
        // A limb without a band is stored as -1, the value LoadTruthSidecar accepts for it.
        for (std::size_t limb = 0; limb < LimbCount; ++limb)
            person.bands[limb] = scripted.bands.limbs[limb] ? scripted.bands.limbs[limb]->colorIndex : -1;
        truth.people.push_back(std::move(person));
    }
    return truth;
}

// Appends to the full file name and keeps the extension: "out.mp4" becomes "out.mp4.truth.json".
std::filesystem::path TruthSidecarPath(const std::filesystem::path& clip) { return clip.string() + ".truth.json"; }

nlohmann::json TruthToJson(const ClipTruth& truth) {
    nlohmann::ordered_json document;
    document["format"] = FormatName;
    document["version"] = FormatVersion;
    document["width"] = truth.width;
    document["height"] = truth.height;
    document["frameRate"] = truth.frameRate;
    document["people"] = nlohmann::ordered_json::array();
    // The JSON library turns a braced list of pairs that each start with a string into an object,
    // so this gives {"name": ..., "bands": [...]}. The two plain numbers pushed for a joint
    // further down become an array instead.
    for (const TruthPerson& person : truth.people) document["people"].push_back({{"name", person.name}, {"bands", person.bands}});
    document["frames"] = nlohmann::ordered_json::array();
    for (const auto& frame : truth.frames) {
        nlohmann::ordered_json people = nlohmann::ordered_json::array();
        for (const PersonGroundTruth& person : frame) {
            nlohmann::ordered_json joints = nlohmann::ordered_json::array();
            // A tenth of a pixel is far below what any comparison resolves; it keeps the file small.
            for (const glm::vec2 joint : person.joints)
                joints.push_back({std::round(joint.x * 10.0f) / 10.0f, std::round(joint.y * 10.0f) / 10.0f});
            people.push_back({{"inPicture", person.inPicture}, {"stature", person.stature}, {"joints", std::move(joints)}});
        }
        document["frames"].push_back(std::move(people));
    }
    // Goes through text to get from the ordered type to the plain one. A number that is not finite
    // is written as null here, and Number refuses that on loading.
    return nlohmann::json::parse(document.dump());
}

ClipTruth LoadTruthSidecar(const std::filesystem::path& path) {
    // The store limits (16 MiB) hold several minutes of two people.
    const Engine::JsonDocument read = Engine::ReadJson(path, Engine::JsonFileKind::Store);
    if (!read) throw TruthError(read.error);
    const nlohmann::json& document = *read.value;
    if (!document.is_object()) Fail(path, "(document)", "must be an object");
    // The check for presence must come first, because indexing a constant JSON object with a key
    // it lacks is undefined.
    if (!document.contains("format") || document["format"] != FormatName) Fail(path, "format", "must be \"kinetra-truth\"");
    ClipTruth truth;
    truth.width = static_cast<int>(Number(Member(document, "width", path, ""), path, "width"));
    truth.height = static_cast<int>(Number(Member(document, "height", path, ""), path, "height"));
    truth.frameRate = Number(Member(document, "frameRate", path, ""), path, "frameRate");
    // Rules out zero as well as negative values, so code using the result can divide by the size
    // or the rate.
    if (truth.width <= 0 || truth.height <= 0 || truth.frameRate <= 0) Fail(path, "width/height/frameRate", "must be positive");
    const nlohmann::json& people = Member(document, "people", path, "");
    if (!people.is_array()) Fail(path, "people", "must be an array");
    for (std::size_t index = 0; index < people.size(); ++index) {
        const std::string field = "people[" + std::to_string(index) + "].";
        TruthPerson person;
        // The name is optional: if it is absent or not a string it stays empty. An entry that is
        // not an object gets past this line and is refused by Member just below.
        if (people[index].contains("name") && people[index]["name"].is_string()) person.name = people[index]["name"];
        const nlohmann::json& bands = Member(people[index], "bands", path, field);
        if (!bands.is_array() || bands.size() != LimbCount) Fail(path, field + "bands", "must list 4 colour indexes");
        for (std::size_t limb = 0; limb < LimbCount; ++limb) {
            const double colour = Number(bands[limb], path, field + "bands[" + std::to_string(limb) + "]");
            // The last test refuses fractions: 2.0 passes and 1.5 does not, so the conversion to
            // int below loses nothing.
            if (colour < -1 || colour > 7 || colour != std::floor(colour)) Fail(path, field + "bands", "colour indexes run from -1 to 7");
            person.bands[limb] = static_cast<int>(colour);
        }
        truth.people.push_back(std::move(person));
    }
    const nlohmann::json& frames = Member(document, "frames", path, "");
    if (!frames.is_array()) Fail(path, "frames", "must be an array");
    truth.frames.reserve(frames.size());
    for (std::size_t frameIndex = 0; frameIndex < frames.size(); ++frameIndex) {
        const std::string frameField = "frames[" + std::to_string(frameIndex) + "]";
        const nlohmann::json& frame = frames[frameIndex];
        // Relies on `people` having been read already. Equal sizes guarantee that entry i of every
        // frame has a matching entry in the people list; a clip without people needs empty frames.
        if (!frame.is_array() || frame.size() != truth.people.size())
            Fail(path, frameField, "must hold one entry per person (" + std::to_string(truth.people.size()) + ")");
        std::vector<PersonGroundTruth> persons(frame.size());
        for (std::size_t index = 0; index < frame.size(); ++index) {
            const std::string field = frameField + "[" + std::to_string(index) + "].";
            const nlohmann::json& joints = Member(frame[index], "joints", path, field);
            // The count is fixed because the joints are stored by position in an array of that
            // size; a longer list would run past its end.
            if (!joints.is_array() || joints.size() != JointCount) Fail(path, field + "joints", "must list 13 points");
            for (std::size_t joint = 0; joint < JointCount; ++joint) {
                const std::string jointField = field + "joints[" + std::to_string(joint) + "]";
                if (!joints[joint].is_array() || joints[joint].size() != 2) Fail(path, jointField, "must be [x, y]");
                persons[index].joints[joint] = {static_cast<float>(Number(joints[joint][0], path, jointField)),
                                                static_cast<float>(Number(joints[joint][1], path, jointField))};
            }
            persons[index].stature = static_cast<float>(Number(Member(frame[index], "stature", path, field), path, field + "stature"));
            // Taken from the file as it stands rather than worked out again from the joints and
            // the picture size.
            const nlohmann::json& inPicture = Member(frame[index], "inPicture", path, field);
            if (!inPicture.is_boolean()) Fail(path, field + "inPicture", "must be true or false");
            persons[index].inPicture = inPicture.get<bool>();
        }
        truth.frames.push_back(std::move(persons));
    }
    return truth;
}

void SaveTruthSidecar(const ClipTruth& truth, const std::filesystem::path& path) {
    // Dumped without indentation, so the whole document is a single line.
    const Engine::FileWriteResult written = Engine::WriteFileAtomically(path, TruthToJson(truth).dump());
    if (!written) throw TruthError(written.error);
}

}  // namespace Kinetra::Testing::Simulation
