// The options testers can reach from the debug panel: containers register named options (toggles,
// numbers with a step, buttons) under categories; the panel lists them by category in registration
// order, and tests drive them by name. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct DebugOption {
    enum class Kind { Toggle, Number, Button };

    std::string name;
    std::string category;
    Kind kind = Kind::Button;
    std::function<bool()> readToggle;
    std::function<void(bool)> writeToggle;
    std::function<float()> readNumber;
    std::function<void(float)> writeNumber;
    float step = 0.05f;
    float minimum = 0.0f;
    float maximum = 10.0f;
    std::function<void()> press;
    // A line shown beside the option (why it can do nothing just now); empty: none.
    std::function<std::string()> note;
};

class DebugOptionRegistry {
public:
    // Adds a container's options; a container registered again replaces its old ones.
    static void Register(const std::string& container, std::vector<DebugOption> options);
    static void Unregister(const std::string& container);
    // Every option, container by container in registration order.
    static std::vector<const DebugOption*> Options();
    // The categories in the order their first option came.
    static std::vector<std::string> Categories();
    static const DebugOption* Find(std::string_view name);

    // Drive an option by name; false when there is none of that kind, or (numbers) when the value is
    // not finite or outside the option's range: a negative or NaN tolerance would switch a colour off.
    static bool SetToggle(std::string_view name, bool value);
    static bool SetNumber(std::string_view name, float value);
    static bool Press(std::string_view name);
    static bool Accepts(const DebugOption& option, float value);
};

}  // namespace Engine
