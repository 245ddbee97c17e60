/*
 * Reads and writes component fields as JSON and finds component types by name or by C++ type.
 * WriteFields and ReadFields take a component's TypeInfo and run the accessors stored in its
 * fields. Reference fields reach their resolver through a thread-local pointer, so a
 * ReferenceResolver::Scope must be alive on the same thread while they are read.
 */
#include "engine/reflection.h"

#include "engine/node.h"

namespace Engine {
namespace {
// Scopes form a stack: each one remembers the pointer it replaced and restores it, so they must
// end in reverse order of creation.
thread_local ReferenceResolver* currentResolver = nullptr;
}

ReferenceResolver* ReferenceResolver::Current() { return currentResolver; }

ReferenceResolver::Scope::Scope(ReferenceResolver& resolver) : previous_(currentResolver) {
    currentResolver = &resolver;
}

ReferenceResolver::Scope::~Scope() { currentResolver = previous_; }

Object* ResolveAs(Object* object, const std::function<bool(Object*)>& isWanted) {
    if (!object) return nullptr;
    if (isWanted(object)) return object;
    if (auto* node = dynamic_cast<Node*>(object)) {
        for (Component* component : node->Components())
            if (isWanted(component)) return component;
    }
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const FieldInfo& field : fields_)
        if (field.name == name) return &field;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const MethodInfo& method : methods_)
        if (method.name == name) return &method;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second.get();
}

const TypeInfo* ComponentRegistry::Find(const std::type_info& type) const {
    const auto found = byType_.find(std::type_index(type));
    return found == byType_.end() ? nullptr : found->second;
}

// The name is checked before either map changes, so a duplicate throws with the registry
// untouched. byName_ owns the TypeInfo on the heap, which keeps the plain pointer in byType_
// valid.
const TypeInfo& ComponentRegistry::Add(const std::type_info& type, std::unique_ptr<TypeInfo> info) {
    if (byName_.contains(info->Name()))
        throw std::logic_error("Two component types registered as '" + info->Name() + "'");
    const TypeInfo* added = info.get();
    byName_.emplace(info->Name(), std::move(info));
    byType_.emplace(std::type_index(type), added);
    return *added;
}

nlohmann::json WriteFields(const Component& component) {
    nlohmann::json fields = nlohmann::json::object();
    if (const TypeInfo* type = component.Type()) {
        for (const FieldInfo& field : type->Fields()) field.write(component, fields[field.name]);
    }
    return fields;
}

// Fields are set one at a time, so a throw leaves those already read in place. A component without
// a TypeInfo accepts null or an empty object only.
void ReadFields(Component& component, const nlohmann::json& fields) {
    if (fields.is_null()) return;
    if (!fields.is_object()) throw std::runtime_error("\"fields\" must be an object");
    const TypeInfo* type = component.Type();
    for (const auto& [name, value] : fields.items()) {
        const FieldInfo* field = type ? type->FindField(name) : nullptr;
        if (!field) throw std::runtime_error("unknown field '" + name + "'");
        try {
            field->read(component, value);
        } catch (const std::exception& error) {
            throw std::runtime_error("field '" + name + "': " + error.what());
        }
    }
}

}  // namespace Engine
