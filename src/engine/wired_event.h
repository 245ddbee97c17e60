// Events wired in scene files: a list of calls of named methods on components, plus handlers added
// in code. Invoke runs the wired calls in file order, then the code handlers.
//
//   "onClick": [ { "target": { "ref": "menu", "component": "MainMenu" }, "method": "OpenSettings" },
//                { "target": { "ref": "score" }, "method": "Add", "argument": 5 } ]
// A call without "argument" passes the event's own argument when it has exactly one that JSON can carry.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/reflection.h"

namespace Engine {

struct WiredCall {
    Live<Component> target;
    std::string method;
    nlohmann::json argument;  // null: none given
};

void InvokeWiredCall(const WiredCall& call, const nlohmann::json& eventArgument);

template <typename... Args>
class WiredEvent {
public:
    std::vector<WiredCall> calls;

    EventToken AddListener(typename Event<Args...>::Handler handler) { return listeners_.Subscribe(std::move(handler)); }
    void RemoveListener(EventToken token) { listeners_.Unsubscribe(token); }
    void RemoveAllListeners() { listeners_.Clear(); }

    void Invoke(Args... args) const {
        nlohmann::json eventArgument;
        if constexpr (sizeof...(Args) == 1) {
            using Argument = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            if constexpr (std::is_constructible_v<nlohmann::json, const Argument&>) eventArgument = nlohmann::json(args...);
        }
        for (const WiredCall& call : calls) InvokeWiredCall(call, eventArgument);
        listeners_.Raise(args...);
    }

private:
    Event<Args...> listeners_;
};

}  // namespace Engine

namespace nlohmann {

template <>
struct adl_serializer<Engine::WiredCall> {
    static void to_json(json& value, const Engine::WiredCall& call) {
        value = {{"target", call.target}, {"method", call.method}};
        if (!call.argument.is_null()) value["argument"] = call.argument;
    }
    static void from_json(const json& value, Engine::WiredCall& call) {
        value.at("target").get_to(call.target);
        call.method = value.at("method").get<std::string>();
        call.argument = value.value("argument", json());
    }
};

template <typename... Args>
struct adl_serializer<Engine::WiredEvent<Args...>> {
    static void to_json(json& value, const Engine::WiredEvent<Args...>& event) { value = event.calls; }
    static void from_json(const json& value, Engine::WiredEvent<Args...>& event) {
        event.calls = value.get<std::vector<Engine::WiredCall>>();
    }
};

}  // namespace nlohmann
