/*
 * Keeps the debug options in one process-wide list of named containers and finds them by linear
 * search. Options() flattens that list, and the category list and lookup by name are built on it,
 * so all share registration order. The setters check kind, callback and, for numbers, range before
 * they call into the option's owner.
 */
#include "engine/render/debug_option_registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

namespace {

struct Container {
    std::string name;
    std::vector<DebugOption> options;
};

std::vector<Container>& Containers() {
    // Built on first use, so registering during static initialisation works too.
    static std::vector<Container> containers;
    return containers;
}

}  // namespace

void DebugOptionRegistry::Register(const std::string& container, std::vector<DebugOption> options) {
    auto& containers = Containers();
    const auto found = std::find_if(containers.begin(), containers.end(), [&](const Container& entry) { return entry.name == container; });
    // Replacing in place keeps the container's position, and so the panel's order.
    if (found != containers.end()) found->options = std::move(options);
    else containers.push_back({container, std::move(options)});
}

void DebugOptionRegistry::Unregister(const std::string& container) {
    std::erase_if(Containers(), [&](const Container& entry) { return entry.name == container; });
}

// The pointers lead into the stored containers: use them at once, since registering the same
// container again or unregistering it destroys its options.
std::vector<const DebugOption*> DebugOptionRegistry::Options() {
    std::vector<const DebugOption*> all;
    for (const Container& container : Containers())
        for (const DebugOption& option : container.options) all.push_back(&option);
    return all;
}

std::vector<std::string> DebugOptionRegistry::Categories() {
    std::vector<std::string> categories;
    for (const DebugOption* option : Options())
        if (std::find(categories.begin(), categories.end(), option->category) == categories.end()) categories.push_back(option->category);
    return categories;
}

// When two options share a name, the one registered first is found.
const DebugOption* DebugOptionRegistry::Find(std::string_view name) {
    for (const DebugOption* option : Options())
        if (option->name == name) return option;
    return nullptr;
}

bool DebugOptionRegistry::Accepts(const DebugOption& option, const float value) {
    // Both ends are included: with the default range 0 to 10, 10 is taken and 10.5 is not.
    return std::isfinite(value) && value >= option.minimum && value <= option.maximum;
}

bool DebugOptionRegistry::SetToggle(std::string_view name, const bool value) {
    const DebugOption* option = Find(name);
    if (!option || option->kind != DebugOption::Kind::Toggle || !option->writeToggle) return false;
    option->writeToggle(value);
    return true;
}

bool DebugOptionRegistry::SetNumber(std::string_view name, const float value) {
    const DebugOption* option = Find(name);
    if (!option || option->kind != DebugOption::Kind::Number || !option->writeNumber || !Accepts(*option, value)) return false;
    option->writeNumber(value);
    return true;
}

bool DebugOptionRegistry::Press(std::string_view name) {
    const DebugOption* option = Find(name);
    if (!option || option->kind != DebugOption::Kind::Button || !option->press) return false;
    option->press();
    return true;
}

}  // namespace Engine
