// Parsing simulation scripts; every error names the file and the field's path in the document.
#include "testing/simulation/script.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"

namespace Kinetra::Testing::Simulation {

namespace {

using Json = nlohmann::json;

// A value in the document with the path that names it in messages ("people[0].keyframes[1].time").
class Field {
public:
    // Keeps a reference to the JSON value and a view of the source name, and owns just the path.
    // The document and the name must therefore outlive the Field.
    Field(const Json& value, std::string path, const std::string_view source) : value_(value), path_(std::move(path)), source_(source) {}

    // Throws without returning, so callers can use a value straight after their check, and
    // functions may end in a call to it without a return statement. An empty path stands for the
    // document's root.
    [[noreturn]] void Fail(const std::string_view problem) const {
        throw ScriptError(std::string(source_) + ": " + (path_.empty() ? std::string("(document)") : path_) + ": " + std::string(problem));
    }

    const Json& Value() const { return value_; }
    bool IsNull() const { return value_.is_null(); }

    // Nothing is returned just for an absent key. An explicit null comes back as a Field, which
    // lets ParseBands tell "no band" from "not mentioned"; the typed readers below reject null
    // with their usual message.
    std::optional<Field> Member(const std::string_view key) const {
        if (!value_.is_object()) Fail("expected an object");
        const auto found = value_.find(key);
        if (found == value_.end()) return std::nullopt;
        return Field(*found, path_.empty() ? std::string(key) : path_ + "." + std::string(key), source_);
    }
    // The temporary Json lives until the end of the full expression, long enough for Fail to build
    // its message from the path the missing member would have had.
    Field Required(const std::string_view key) const {
        std::optional<Field> member = Member(key);
        if (!member) Field(Json(), path_.empty() ? std::string(key) : path_ + "." + std::string(key), source_).Fail("is missing");
        return *member;
    }
    // Callers keep the index below ArraySize, which also checks for an array. Otherwise at() would
    // throw the JSON library's own exception in place of a ScriptError with a path.
    Field Element(const std::size_t index) const { return Field(value_.at(index), path_ + "[" + std::to_string(index) + "]", source_); }

    // Unknown keys are errors, so a misspelt field does not silently fall back to its default.
    void AllowOnly(const std::initializer_list<std::string_view> keys) const {
        if (!value_.is_object()) Fail("expected an object");
        for (const auto& [key, member] : value_.items()) {
            bool known = false;
            for (const std::string_view allowed : keys) known = known || key == allowed;
            // The path goes down to the unknown key itself, so a misspelling inside a nested
            // object can be found directly.
            if (!known) Field(member, path_.empty() ? key : path_ + "." + key, source_).Fail("unknown field");
        }
    }

    std::size_t ArraySize() const {
        if (!value_.is_array()) Fail("expected an array");
        return value_.size();
    }
    // Integers and fractions both pass, so 30 and 30.0 read the same; a quoted number does not.
    double Number() const {
        if (!value_.is_number()) Fail("expected a number");
        return value_.get<double>();
    }
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // refused along with zero and negatives.
    double PositiveNumber() const {
        const double number = Number();
        if (!(number > 0.0)) Fail("must be greater than 0");
        return number;
    }
    std::string Text() const {
        if (!value_.is_string()) Fail("expected a text");
        return value_.get<std::string>();
    }
    // Any pair of numbers passes, with no range check, since joints and floor points may lie
    // outside the picture. ParseKeyframe also reads [upper, lower] angle pairs with it.
    glm::vec2 Point() const {
        if (!value_.is_array() || value_.size() != 2 || !value_[0].is_number() || !value_[1].is_number()) Fail("expected [x, y]");
        return {value_[0].get<float>(), value_[1].get<float>()};
    }
    Rgb Color() const {
        // The integer test looks at the stored JSON type, so 215 is accepted and 215.0 is not.
        const auto isLevel = [](const Json& channel) { return channel.is_number_integer() && channel.get<int>() >= 0 && channel.get<int>() <= 255; };
        if (!value_.is_array() || value_.size() != 3 || !isLevel(value_[0]) || !isLevel(value_[1]) || !isLevel(value_[2])) {
            Fail("expected [red, green, blue], each 0 to 255");
        }
        return {value_[0].get<std::uint8_t>(), value_[1].get<std::uint8_t>(), value_[2].get<std::uint8_t>()};
    }

private:
    const Json& value_;
    std::string path_;
    std::string_view source_;
};

// A name selects a whole preset whatever the person's index; an object starts from the index's
// default look and replaces just the colours it mentions. So {"shirt": [0, 0, 255]} on person 1
// keeps the other colours of that person's default.
Look ParseLook(const Field& field, const int personIndex) {
    if (field.Value().is_string()) {
        const std::string name = field.Text();
        if (name == "player1") return DefaultLook(0);
        if (name == "player2") return DefaultLook(1);
        field.Fail("expected \"player1\", \"player2\" or an object of colours");
    }
    field.AllowOnly({"skin", "hair", "shirt", "trousers", "shoes"});
    Look look = DefaultLook(personIndex);
    if (const auto member = field.Member("skin")) look.skin = member->Color();
    if (const auto member = field.Member("hair")) look.hair = member->Color();
    if (const auto member = field.Member("shirt")) look.shirt = member->Color();
    if (const auto member = field.Member("trousers")) look.trousers = member->Color();
    if (const auto member = field.Member("shoes")) look.shoes = member->Color();
    return look;
}

// The order must match the values of Limb: positions in this table index `bands.limbs` directly
// and are cast to Limb for "reach". Reordering the names would move bands and reaches to the wrong
// limbs without any error.
constexpr std::array<std::string_view, LimbCount> bandKeys{"leftWrist", "rightWrist", "leftAnkle", "rightAnkle"};

// Starts from the person's default set, so an absent key leaves that limb's band alone. Null
// removes the band, a name takes the standard one of that colour, and anything else must be a
// valid RGB triple.
BandSet ParseBands(const Field& field, const int personIndex) {
    field.AllowOnly({bandKeys[0], bandKeys[1], bandKeys[2], bandKeys[3]});
    BandSet bands = DefaultBands(personIndex);
    for (std::size_t limb = 0; limb < LimbCount; ++limb) {
        const auto member = field.Member(bandKeys[limb]);
        if (!member) continue;
        if (member->IsNull()) {
            bands.limbs[limb] = std::nullopt;
        } else if (member->Value().is_string()) {
            const std::optional<int> colorIndex = BandColorIndexNamed(member->Text());
            if (!colorIndex) member->Fail("expected a band colour name (Red, Yellow, LightGreen, DarkBlue, Pink, Purple, DarkGreen, LightBlue)");
            bands.limbs[limb] = StandardBand(*colorIndex);
        } else {
            bands.limbs[limb] = Band{member->Color(), -1};
        }
    }
    return bands;
}

Easing ParseEasing(const Field& field) {
    const std::string name = field.Text();
    if (name == "linear") return Easing::Linear;
    if (name == "smooth") return Easing::Smooth;
    field.Fail("expected \"linear\" or \"smooth\"");
}

// Placement and angles carry over from one keyframe to the next.
struct KeyframeState {
    Placement placement;
    BodyAngles angles;
};

// Updates `state` as it reads, so keyframes must be parsed in document order. If the first sets
// leftArm to [90, 90] and the second omits it, the second still starts with the arm held sideways.
Keyframe ParseKeyframe(const Field& field, KeyframeState& state) {
    field.AllowOnly({"time", "easing", "floor", "stature", "angles", "reach", "joints"});
    Keyframe keyframe;
    keyframe.time = field.Required("time").Number();
    if (const auto easing = field.Member("easing")) keyframe.easing = ParseEasing(*easing);
    if (const auto floor = field.Member("floor")) state.placement.floor = floor->Point();
    if (const auto stature = field.Member("stature")) state.placement.stature = static_cast<float>(stature->PositiveNumber());
    if (const auto angles = field.Member("angles")) {
        angles->AllowOnly({"leftArm", "rightArm", "leftLeg", "rightLeg"});
        for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
            const auto member = angles->Member(NameOf(limb));
            if (!member) continue;
            const glm::vec2 pair = member->Point();
            state.angles[limb] = {pair.x, pair.y};
        }
    }
    // Built once floor, stature and angles are all merged, because each of them affects the joint
    // positions. Everything below edits this pose and leaves `state` alone, so a reach or a joint
    // override is not inherited by the next keyframe.
    keyframe.pose = PoseFromAngles(state.placement, state.angles);
    if (const auto reach = field.Member("reach")) {
        reach->AllowOnly({bandKeys[0], bandKeys[1], bandKeys[2], bandKeys[3]});
        for (std::size_t limb = 0; limb < LimbCount; ++limb) {
            // Solved from the shoulders and hips PoseFromAngles has just placed. A target beyond
            // the limb's length is no error: the limb stretches towards it.
            if (const auto member = reach->Member(bandKeys[limb])) Reach(keyframe.pose, static_cast<Limb>(limb), member->Point());
        }
    }
    // Applied last, so a joint given here wins over both angles and reach. Other joints do not
    // follow: moving leftShoulder leaves the left elbow and wrist where they were, which can
    // change the segment lengths.
    if (const auto joints = field.Member("joints")) {
        if (!joints->Value().is_object()) joints->Fail("expected an object");
        for (const auto& [key, value] : joints->Value().items()) {
            // The key comes from this same object, so Member finds it and the dereference holds.
            // Going through Member gives the error a path such as
            // "people[0].keyframes[0].joints.nose".
            const Field member = *joints->Member(key);
            const std::optional<Joint> joint = JointNamed(key);
            if (!joint) member.Fail("unknown joint");
            keyframe.pose[*joint] = member.Point();
        }
    }
    return keyframe;
}

DancerSettings ParseDancer(const Field& field, const int personIndex) {
    field.AllowOnly({"player", "skill", "missRate", "lateSeconds", "seed"});
    DancerSettings dancer;
    // People count from 0 and players from 1, so person 0 dances player 1's moves unless the
    // script says otherwise.
    dancer.player = personIndex + 1;
    if (const auto player = field.Member("player")) {
        const double number = player->Number();
        // Comparing with floor accepts 2 and 2.0 but refuses 2.5, and the range is checked before
        // the cast to int.
        if (number != std::floor(number) || number < 1.0 || number > 8.0) player->Fail("expected a player number from 1 to 8");
        dancer.player = static_cast<int>(number);
    }
    if (const auto skill = field.Member("skill")) {
        const std::optional<DancerSkill> named = DancerSkillNamed(skill->Text());
        if (!named) skill->Fail("expected \"perfect\", \"sloppy\", \"idle\" or \"wrong-limb\"");
        dancer.skill = *named;
    }
    if (const auto missRate = field.Member("missRate")) {
        dancer.missRate = missRate->Number();
        if (dancer.missRate < 0.0 || dancer.missRate > 1.0) missRate->Fail("expected a fraction from 0 to 1");
    }
    if (const auto late = field.Member("lateSeconds")) {
        dancer.lateSeconds = late->Number();
        if (dancer.lateSeconds < 0.0 || dancer.lateSeconds > 10.0) late->Fail("expected seconds from 0 to 10");
    }
    if (const auto seed = field.Member("seed")) {
        // The JSON parser stores non-negative whole numbers as unsigned, so -1 and 1.5 fail here.
        // Reading the seed as an integer keeps all 64 bits, where going through Number would round
        // values above 2^53.
        if (!seed->Value().is_number_unsigned()) seed->Fail("expected a whole number of 0 or more");
        dancer.seed = seed->Value().get<std::uint64_t>();
    }
    return dancer;
}

// Takes the width and height from `script` for the starting placement, so ParseScript must have
// read both before it parses people.
ScriptedPerson ParsePerson(const Field& field, const int personIndex, const Script& script) {
    field.AllowOnly({"name", "look", "bands", "keyframes", "dancer"});
    ScriptedPerson person;
    person.name = "person " + std::to_string(personIndex + 1);
    if (const auto name = field.Member("name")) person.name = name->Text();
    person.look = DefaultLook(personIndex);
    if (const auto look = field.Member("look")) person.look = ParseLook(*look, personIndex);
    person.bands = DefaultBands(personIndex);
    if (const auto bands = field.Member("bands")) person.bands = ParseBands(*bands, personIndex);

    const Field keyframeList = field.Required("keyframes");
    const std::size_t count = keyframeList.ArraySize();
    // The first keyframe supplies the starting pose, so an empty list is refused here, before a
    // timeline is built from it.
    if (count == 0) keyframeList.Fail("needs at least one keyframe");
    KeyframeState state;
    // Scales the starting figure to the picture: at 640 by 480 the floor point is (320, 451.2) and
    // the stature 331.2 pixels. These values replace Placement's fixed defaults and last until a
    // keyframe sets its own.
    state.placement.floor = {0.5f * static_cast<float>(script.width), 0.94f * static_cast<float>(script.height)};
    state.placement.stature = 0.69f * static_cast<float>(script.height);
    std::vector<Keyframe> keyframes;
    keyframes.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Field element = keyframeList.Element(index);
        keyframes.push_back(ParseKeyframe(element, state));
        // Equal times are refused as well, so two neighbouring keyframes have a positive time
        // between them. ParseKeyframe has already required "time", so looking it up again just
        // supplies the path for the message.
        if (index > 0 && !(keyframes[index].time > keyframes[index - 1].time)) {
            element.Required("time").Fail("must be later than the keyframe before");
        }
    }
    // At this point the list is non-empty and its times strictly increase. The vector is moved, so
    // `keyframes` must not be used afterwards.
    person.timeline = Timeline(std::move(keyframes));
    if (const auto dancer = field.Member("dancer")) person.dancer = ParseDancer(*dancer, personIndex);
    return person;
}

}  // namespace

// One dancer is enough to make the whole script open-ended; a script without people has none.
bool Script::HasDancers() const {
    return std::any_of(people.begin(), people.end(), [](const ScriptedPerson& person) { return person.dancer.has_value(); });
}

// The extra 1 counts the frame at time 0: 4 seconds at 30 frames per second give 121 frames, and a
// duration of 0 gives one. The small tolerance catches products that fall just short of a whole
// number, as 0.29 * 100 does in floating point; without it the last frame would be lost.
int Script::FrameCount() const { return static_cast<int>(std::floor(duration * frameRate + 1e-6)) + 1; }

// Reads the frame size before the people, whose default placement depends on it, and the duration
// after them, since its default comes from their timelines. The first problem found throws, so no
// partly filled Script reaches the caller.
Script ParseScript(const nlohmann::json& document, const std::string_view sourceName) {
    const Field root(document, "", sourceName);
    root.AllowOnly({"width", "height", "frameRate", "duration", "seed", "noise", "brightness", "people"});
    Script script;
    const auto size = [](const Field& field) {
        const double value = field.Number();
        // The bounds are tested on the double, so a huge number is refused before it could
        // overflow the int. A whole value written as 640.0 passes.
        if (value != std::floor(value) || value < 1.0 || value > 8192.0) field.Fail("expected a whole number of pixels from 1 to 8192");
        return static_cast<int>(value);
    };
    if (const auto width = root.Member("width")) script.width = size(*width);
    if (const auto height = root.Member("height")) script.height = size(*height);
    if (const auto frameRate = root.Member("frameRate")) script.frameRate = frameRate->PositiveNumber();
    if (const auto seed = root.Member("seed")) {
        if (!seed->Value().is_number_unsigned()) seed->Fail("expected a whole number of 0 or more");
        script.effects.seed = seed->Value().get<std::uint64_t>();
    }
    if (const auto noise = root.Member("noise")) {
        script.effects.noise = static_cast<float>(noise->Number());
        if (script.effects.noise < 0.0f) noise->Fail("must not be negative");
    }
    if (const auto brightness = root.Member("brightness")) {
        script.effects.brightness = static_cast<float>(brightness->Number());
        if (script.effects.brightness < 0.0f) brightness->Fail("must not be negative");
    }

    const Field people = root.Required("people");
    const std::size_t count = people.ArraySize();
    for (std::size_t index = 0; index < count; ++index) {
        script.people.push_back(ParsePerson(people.Element(index), static_cast<int>(index), script));
    }

    // The longest timeline sets the default length: people ending at 2 and 5 seconds give 5. With
    // an empty "people" list, which is accepted, it stays 0.
    for (const ScriptedPerson& person : script.people) script.duration = std::max(script.duration, person.timeline.EndTime());
    // An explicit duration replaces the computed one even when it is shorter, so it can cut off
    // later keyframes as well as extend the script past them.
    if (const auto duration = root.Member("duration")) {
        script.duration = duration->Number();
        if (script.duration < 0.0) duration->Fail("must not be negative");
    }
    return script;
}

Script LoadScript(const std::filesystem::path& path) {
    auto document = Engine::ReadJson(path, Engine::JsonFileKind::SimScript);
    // Turns the reader's failure into the same exception type as a parsing error, so callers have
    // one type to catch for both.
    if (!document) throw ScriptError(document.error);
    // The temporary string from path.string() lives until ParseScript returns, which the views
    // held by the Fields rely on. An error thrown meanwhile carries its own copy of the name.
    return ParseScript(*document.value, path.string());
}

}  // namespace Kinetra::Testing::Simulation
