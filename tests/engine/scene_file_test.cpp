/*
 * Checks how JSON scene documents become nodes, components, references and wired event calls, and
 * how bad ones are refused. Most tests hand parsed JSON to BuildNodes and look at the nodes that
 * come back or at the text of the SceneFileError. The last test goes through real files and
 * World::LoadSceneAsync, where a failure shows up in the load result instead of as an exception.
 * Recorder and Linker come from the shared test components and must be registered by name before a
 * document can use them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/paths.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/wired_event.h"
#include "engine/world.h"
#include "support/temporary_folder.h"
#include "test_components.h"

using namespace Engine;
using EngineTest::Linker;
using EngineTest::Recorder;
using nlohmann::json;

namespace {

// Reflecting the event as a field is what lets a scene file fill in its calls.
struct Clicker : Component {
    WiredEvent<int> onClick;
    template <typename Builder> static void Reflect(Builder& type) { type.Field("onClick", &Clicker::onClick); }
};

class SceneFileTest : public testing::Test {
protected:
    // The journal is shared by the whole program and still holds what earlier tests wrote, so it
    // is emptied before each test.
    void SetUp() override {
        EngineTest::RegisterTestComponents();
        ComponentRegistry::Instance().Register<Clicker>("Clicker");
        EngineTest::Journal().clear();
    }
    World world;
};

// Linker's recorder field refers to the id of a node, not of a component, and Label is switched
// off. The first test relies on both.
const json twoObjects = json::parse(R"({
  "objects": [
    { "name": "Panel", "id": "panel", "position": [1, 2, 3],
      "components": [ { "type": "Recorder", "fields": { "label": "panel" } } ],
      "children": [ { "name": "Label", "id": "label", "active": false } ] },
    { "name": "Wiring",
      "components": [ { "type": "Linker", "fields": { "target": { "ref": "label" }, "recorder": { "ref": "panel" }, "count": 4 } } ] }
  ]
})");

TEST_F(SceneFileTest, BuildsObjectsComponentsFieldsAndReferences) {
    auto roots = BuildNodes(world, twoObjects, "test.json");
    // Must hold before the roots are indexed, so it ends the test on failure.
    ASSERT_EQ(roots.size(), 2u);
    Node& panel = *roots[0];
    EXPECT_EQ(panel.LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(panel.Child(0).ActiveSelf());
    auto* linker = roots[1]->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->count, 4);
    EXPECT_EQ(linker->target.Get(), &panel.Child(0));
    EXPECT_EQ(linker->recorder.Get(), panel.GetComponent<Recorder>()) << "a node reference finds the field's type";
    // Panel carries a Recorder, so a moment run while building would have left a line in the
    // journal.
    EXPECT_TRUE(EngineTest::Journal().empty()) << "building runs no moments";
}

TEST_F(SceneFileTest, ErrorsNameFileObjectComponentAndField) {
    struct Case {
        const char* document;
        // A part of the message, not all of it; longer ones also pin down the file name and the
        // path to the object, such as 'A/B' for a child.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "bad.json: object 'A': component Nope: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Linker", "fields": {"count": "x"}}]}]}]})",
         "bad.json: object 'A/B': component Linker: field 'count': "},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"target": {"ref": "ghost"}}}]}]})",
         "field 'target': no object with id 'ghost'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"speed": 1}}]}]})", "unknown field 'speed'"},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", "object 'B': the id 'x' is used twice"},
        {R"({"objects": [{"id": "x"}]})", "an object needs a \"name\""},
        {R"({"things": []})", "needs an \"objects\" array"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "object 'A': \"position\" must be [x, y, z]"},
        // Found by the fuzzer: values of the wrong type escaped as the JSON library's own error.
        {R"({"objects": [{"name": "A", "components": [{"type": []}]}]})", "object 'A': a component's \"type\" must be a string"},
        {R"({"objects": [{"name": "A", "components": [[1]]}]})", "object 'A': a component must be a JSON object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "enabled": "yes"}]}]})", "\"enabled\" must be true or false"},
        {R"({"objects": [{"name": "A", "id": 7}]})", "object 'A': \"id\" must be a string"},
        {R"({"objects": [{"name": "A", "active": "no"}]})", "object 'A': "},
    };
    for (const Case& testCase : cases) {
        try {
            // The document is already parsed, and "bad.json" is just the name to show in messages;
            // no such file is read.
            BuildNodes(world, json::parse(testCase.document), "bad.json");
            ADD_FAILURE() << "no error for " << testCase.document;
        } catch (const SceneFileError& error) {
            EXPECT_NE(std::string(error.what()).find(testCase.expected), std::string::npos)
                << error.what() << "\n  expected: " << testCase.expected;
        }
    }
    EXPECT_TRUE(EngineTest::Journal().empty()) << "a failed file leaves nothing half-built";
}

TEST_F(SceneFileTest, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
    Node& outside = world.CreateNode("Outside");
    Node& original = world.CreateNode("Original");
    Node& inner = world.CreateNode("Inner", &original);
    auto& recorder = inner.AddComponent<Recorder>();
    recorder.label = "inner";
    auto& linker = original.AddComponent<Linker>();
    // One reference leads out of the copied tree and one stays within it, so the copy has to treat
    // them differently.
    linker.target = &outside;
    linker.recorder = &recorder;
    linker.count = 7;

    Node& parent = world.CreateNode("Parent");
    // Copies Original with its child Inner and places the copy under Parent.
    Node& copy = world.Instantiate(original, &parent);
    EXPECT_EQ(copy.Parent(), &parent);
    auto* copiedLinker = copy.GetComponent<Linker>();
    ASSERT_NE(copiedLinker, nullptr);
    EXPECT_EQ(copiedLinker->count, 7);
    EXPECT_EQ(copiedLinker->target.Get(), &outside) << "references outside the copy stay";
    ASSERT_NE(copiedLinker->recorder.Get(), nullptr);
    // Found through the copy's own child, so a reference still pointing at the original recorder
    // would fail.
    EXPECT_EQ(copiedLinker->recorder.Get(), copy.Find("Inner")->GetComponent<Recorder>()) << "inner references move to the copy";
    EXPECT_EQ(copiedLinker->recorder->label, "inner");
}

TEST_F(SceneFileTest, WiredCallsInvokeNamedMethodsWithFixedOrEventArguments) {
    const json document = json::parse(R"({
      "objects": [
        { "name": "Counter", "id": "counter", "components": [ { "type": "Linker" } ] },
        { "name": "Button", "components": [ { "type": "Clicker", "fields": { "onClick": [
            { "target": { "ref": "counter", "component": "Linker" }, "method": "Increment" },
            { "target": { "ref": "counter" }, "method": "Add", "argument": 10 },
            { "target": { "ref": "counter" }, "method": "Add" } ] } } ] }
      ]
    })");
    auto roots = BuildNodes(world, document, "wired.json");
    auto* clicker = roots[1]->GetComponent<Clicker>();
    int fromCode = 0;
    // Listeners added in code are called along with those wired in the file.
    clicker->onClick.AddListener([&](int value) { fromCode = value; });
    clicker->onClick.Invoke(3);
    // Increment takes no argument and adds 1, the second call has a fixed 10, and the third passes
    // on the event's 3. The last two name just the node, and the Linker is still found.
    EXPECT_EQ(roots[0]->GetComponent<Linker>()->count, 1 + 10 + 3);
    EXPECT_EQ(fromCode, 3);
}

// One level gives {"objects": [{"name": "n", "children": []}]}. Each level opens an object and an
// array, so 200 levels come to 402 nested brackets.
std::string NestedChildren(int levels) {
    std::string text = R"({"objects": [)";
    for (int level = 0; level < levels; ++level) text += R"({"name": "n", "children": [)";
    for (int level = 0; level < levels; ++level) text += "]}";
    return text + "]}";
}

// Hostile scene files fail with an error naming the file and place, and the world goes on to load
// the next scene.
TEST_F(SceneFileTest, HostileSceneFilesFailWithTheReasonAndTheWorldGoesOn) {
    KinetraTesting::TemporaryFolder assets("scene-files");
    std::filesystem::create_directories(assets / "scenes");
    // The assets path is global, so it is saved here and put back at the end for the tests that
    // follow.
    const auto previousAssets = Paths::AssetsPath();
    Paths::SetAssetsPath(assets.Path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(assets / "scenes/Good.json") << R"({"objects": [{"name": "Fine"}]})";
    struct Case {
        const char* name;
        std::string scene;  // the name to load
        std::string file;   // its contents
        const char* expected;
    };
    // The huge name is 9 << 20 = 9437184 characters, past the limit of 8388608 bytes, and 1e999 is
    // too large for a double. "../scenes/Good" would lead to a file that exists, so its failure
    // must come from the name itself.
    const Case cases[] = {
        {"children nested past the limit", "Deep", NestedChildren(200), "Deep.json:1:"},
        {"nested 100,000 deep", "Deeper", std::string(100000, '['), "nested deeper than 256 levels"},
        {"huge", "Huge", R"({"objects": [{"name": ")" + std::string(9 << 20, 'x') + R"("}]})", "more than the 8388608"},
        {"wrong type", "Wrong", R"({"objects": 5})", "needs an \"objects\" array"},
        {"missing field", "Nameless", R"({"objects": [{"id": "a"}]})", "an object needs a \"name\""},
        {"number out of range", "Far", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "number overflow"},
        {"name escapes", "../scenes/Good", "", "is not a plain scene name"},
        {"absolute name", "/etc/passwd", "", "is not a plain scene name"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Only rows with contents write a file; the names that are refused have none.
        if (!row.file.empty()) std::ofstream(assets / "scenes" / (row.scene + ".json")) << row.file;
        const auto failed = world.LoadSceneAsync(row.scene);
        // The load is carried out by the step, so the result is read after it.
        world.Step(0.016);
        EXPECT_TRUE(failed->failed);
        EXPECT_NE(failed->error.find(row.expected), std::string::npos) << failed->error;
        // Loaded into the same world after each failure, to show that nothing was left over that
        // blocks the next scene.
        const auto good = world.LoadSceneAsync("Good");
        world.Step(0.016);
        EXPECT_FALSE(good->failed) << good->error;
        // One root means the good scene stands alone, without nodes from the failed file or the
        // previous round.
        EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    }
    // Templates are asked for by name as well and refuse the same path.
    EXPECT_EQ(world.Template("../scenes/Good"), nullptr);
    Paths::SetAssetsPath(previousAssets);
}

}  // namespace
