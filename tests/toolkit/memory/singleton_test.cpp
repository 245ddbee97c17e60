// Scene singletons and resource singletons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"
#include "toolkit/memory/resource_singleton.h"
#include "toolkit/memory/scene_singleton.h"
#include "toolkit/memory/singleton.h"

using namespace Orvo::CommonToolkit::MemoryManagement;
using Engine::Node;
using Engine::World;

namespace {

struct Manager : SceneSingleton<Manager> {
    int created = 0;
    // Counts before calling the base, so the call is recorded whatever the base then does with a
    // duplicate.
    void OnCreate() override {
        ++created;
        SceneSingleton::OnCreate();
    }
};

// With this constant set to true, an instance made on demand goes to the persistent scene instead
// of the active one.
struct KeptManager : SceneSingleton<KeptManager> {
    static constexpr bool KeepAcrossScenes = true;
};

// Checks at compile time that a scene singleton satisfies the general singleton concept.
static_assert(ISingleton<Manager>);

TEST(SceneSingletonTest, InstanceIsFoundOrCreatedOnANewObject) {
    World world;
    // Has to be checked first, because Instance() creates an object when it finds none.
    EXPECT_FALSE(Manager::HasInstance());
    Manager* created = Manager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->NodeName(), "SINGLETON");
    EXPECT_EQ(created->GetNode().GetScene(), &world.ActiveScene());
    EXPECT_EQ(Manager::Instance(), created);
    EXPECT_EQ(KeptManager::Instance()->GetNode().GetScene(), &world.PersistentScene());
}

TEST(SceneSingletonTest, ADuplicateWarnsAndDestroysItsOwnObject) {
    World world;
    Node& first = world.CreateNode("First");
    Manager& original = first.AddComponent<Manager>();
    Engine::LogCapture log;
    Node& second = world.CreateNode("Second");
    // The node is about to be destroyed, so it is watched through a live handle; the plain
    // reference must not be used after the step.
    const Engine::Live<Node> duplicate(second);
    second.AddComponent<Manager>();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'Second' destroys itself")) << "the warning names the object";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "already initialized"));
    world.Step(0.016);
    EXPECT_FALSE(duplicate);
    // The one remaining root is "First": the duplicate took its whole node with it, and no extra
    // object was created.
    EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_EQ(Manager::Instance(), &original);
}

TEST(SceneSingletonTest, ANewInstanceTakesOverOnceTheOldOneIsGone) {
    World world;
    Node& first = world.CreateNode("First");
    first.AddComponent<Manager>();
    world.DestroyImmediate(first);
    EXPECT_FALSE(Manager::HasInstance());
    Node& later = world.CreateNode("Later");
    Manager& replacement = later.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), &replacement);
    EXPECT_EQ(replacement.created, 1);

    world.DestroyImmediate(later);
    Node& found = world.CreateNode("Found");
    // Switched off before the component is added, so it does not wake and claim the instance.
    // Instance() then passes it over and creates a new object.
    found.SetActive(false);
    found.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance()->NodeName(), "SINGLETON") << "an inactive one is not found";
}

struct TestSettings : Orvo::CommonToolkit::Loading::ResourceSingleton<TestSettings> {
    int volume = 0;
    std::string title;
};

// A missing "volume" throws, which the test for a wrongly shaped asset relies on. "title" is
// optional and becomes an empty string.
void from_json(const nlohmann::json& json, TestSettings& settings) {
    settings.volume = json.at("volume").get<int>();
    settings.title = json.value("title", std::string());
}

class ResourceSingletonTest : public testing::Test {
protected:
    // The assets path and the loaded instance are shared by the whole process, so the old path is
    // saved and any loaded settings are dropped. The process id in the folder name keeps test
    // processes running at the same time apart.
    void SetUp() override {
        previous = Engine::Paths::AssetsPath();
        folder = std::filesystem::temp_directory_path() / ("kinetra-resources-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data");
        Engine::Paths::SetAssetsPath(folder);
        TestSettings::Unload();
    }
    void TearDown() override {
        // Unloads first, so that no later test gets settings that were read from this folder.
        TestSettings::Unload();
        Engine::Paths::SetAssetsPath(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::filesystem::path previous;
};

TEST_F(ResourceSingletonTest, LoadsTheAssetNamedAfterTheTypeAndRetriesWhileItIsMissing) {
    EXPECT_EQ(TestSettings::ResourcePath(), "TestSettings");
    {
        Engine::LogCapture log;
        EXPECT_EQ(TestSettings::Instance(), nullptr);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Couldn't find TestSettings"));
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the next access reads it.
    std::ofstream(folder / "data" / "TestSettings.json") << R"({"volume": 7, "title": "Loud"})";
    TestSettings* settings = TestSettings::Instance();
    ASSERT_NE(settings, nullptr) << "the next access tries again";
    EXPECT_EQ(settings->volume, 7);
    EXPECT_EQ(settings->title, "Loud");
    // The file changes, but the same pointer must come back. Reading it again takes an Unload()
    // first.
    std::ofstream(folder / "data" / "TestSettings.json") << R"({"volume": 1})";
    EXPECT_EQ(TestSettings::Instance(), settings) << "loaded once";
}

TEST_F(ResourceSingletonTest, AnAssetOfTheWrongShapeIsReportedAndYieldsNothing) {
    // The file exists and is valid JSON, so the failure comes from the conversion. The exception
    // must not reach the caller: it is logged, and its text names the missing key "volume".
    std::ofstream(folder / "data" / "TestSettings.json") << R"({"title": "no volume"})";
    Engine::LogCapture log;
    EXPECT_EQ(TestSettings::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Couldn't find TestSettings"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "volume"));
}

}  // namespace
