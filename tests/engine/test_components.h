// Components that record their moments, shared by the engine tests.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/reflection.h"

namespace EngineTest {

// Every moment of every Recorder lands here as "name:Moment".
inline std::vector<std::string>& Journal() {
    // A static in an inline function is one object for the whole program, so test files that
    // include this header share a journal. It lives until exit; tests clear it themselves.
    static std::vector<std::string> journal;
    return journal;
}

// The label is read when a moment runs, so moments that come before a test sets it are noted under
// "recorder".
struct Recorder : Engine::Component {
    std::string label = "recorder";
    void Note(const char* moment) { Journal().push_back(label + ":" + moment); }
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnUpdate() override { Note("Update"); }
    void OnLateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("Disable"); }
    void OnTeardown() override { Note("Teardown"); }

    template <typename Builder> static void Reflect(Builder& type) { type.Field("label", &Recorder::label); }
};

struct Linker : Engine::Component {
    Engine::Live<Engine::Node> target;
    Engine::Live<Recorder> recorder;
    int count = 0;
    void Increment() { ++count; }
    void Add(int amount) { count += amount; }
    // The strings are the names that scene files use for fields and wired methods. Renaming one
    // breaks the JSON in the tests.
    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("target", &Linker::target)
            .Field("recorder", &Linker::recorder)
            .Field("count", &Linker::count)
            .Method("Increment", &Linker::Increment)
            .Method("Add", &Linker::Add);
    }
};

// Must run before a scene that names these types is built.
inline void RegisterTestComponents() {
    Engine::ComponentRegistry::Instance().Register<Recorder>("Recorder");
    Engine::ComponentRegistry::Instance().Register<Linker>("Linker");
}

}  // namespace EngineTest
