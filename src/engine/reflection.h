// Component types by name, with their fields and scene-callable methods. One mechanism serves loading
// scene files, copying templates (Instantiate) and dumping objects for debugging: fields travel as JSON.
//
//   struct Spinner : Engine::Component {
//       float speed = 1;
//       Engine::Live<Engine::Node> target;
//       void Reverse() { speed = -speed; }
//       template <typename Builder> static void Reflect(Builder& type) {
//           type.Field("speed", &Spinner::speed).Field("target", &Spinner::target).Method("Reverse", &Spinner::Reverse);
//       }
//   };
//   Engine::ComponentRegistry::Instance().Register<Spinner>("Spinner");
//
// Registration is explicit (each subsystem has a Register...Components function), so nothing depends
// on static initialisers surviving the linker.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace Engine {

class Node;

// Turns references to nodes and components into JSON and back while fields are read or written.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual nlohmann::json Write(const Object* target) = 0;
    // The node or component named by `reference`; null for a JSON null. Throws std::runtime_error when
    // the reference names nothing.
    virtual Object* Read(const nlohmann::json& reference) = 0;

    static ReferenceResolver* Current();

    class Scope {
    public:
        explicit Scope(ReferenceResolver& resolver);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReferenceResolver* previous_ = nullptr;
    };
};

// Finds the T that a resolved object stands for: the object itself, or the first T on a node.
Object* ResolveAs(Object* object, const std::function<bool(Object*)>& isWanted);

struct FieldInfo {
    std::string name;
    std::function<void(const Component&, nlohmann::json&)> write;
    std::function<void(Component&, const nlohmann::json&)> read;
};

struct MethodInfo {
    std::string name;
    // `argument` is null for a call without one.
    std::function<void(Component&, const nlohmann::json& argument)> invoke;
};

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    std::unique_ptr<Component> Create() const { return create_(); }
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    const std::vector<FieldInfo>& Fields() const { return fields_; }

private:
    friend class ComponentRegistry;
    template <typename T> friend class TypeBuilder;
    std::string name_;
    std::function<std::unique_ptr<Component>()> create_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Accepts members of T and of its bases, so a type's Reflect can call its base's Reflect first.
    template <typename Member, typename Owner>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& Field(std::string name, Member Owner::*member) {
        info_.fields_.push_back(FieldInfo{
            std::move(name),
            [member](const Component& component, nlohmann::json& value) {
                value = static_cast<const T&>(component).*member;
            },
            [member](Component& component, const nlohmann::json& value) {
                value.get_to(static_cast<T&>(component).*member);
            }});
        return *this;
    }

    template <typename Owner>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& Method(std::string name, void (Owner::*method)()) {
        info_.methods_.push_back(MethodInfo{std::move(name), [method](Component& component, const nlohmann::json&) {
                                                (static_cast<T&>(component).*method)();
                                            }});
        return *this;
    }

    template <typename Owner, typename Argument>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& Method(std::string name, void (Owner::*method)(Argument)) {
        using Value = std::remove_cvref_t<Argument>;
        info_.methods_.push_back(
            MethodInfo{std::move(name), [method](Component& component, const nlohmann::json& argument) {
                           Value value{};
                           if (!argument.is_null()) argument.get_to(value);
                           (static_cast<T&>(component).*method)(value);
                       }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Registers T under `name`; registering the same type again is a no-op.
    template <typename T>
    const TypeInfo& Register(std::string name) {
        if (const TypeInfo* known = Find(typeid(T))) return *known;
        auto info = std::make_unique<TypeInfo>();
        info->name_ = std::move(name);
        info->create_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        TypeBuilder<T> builder(*info);
        if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
        return Add(typeid(T), std::move(info));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;

private:
    const TypeInfo& Add(const std::type_info& type, std::unique_ptr<TypeInfo> info);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, const TypeInfo*> byType_;
};

// Field values of one component as a JSON object (references through the current resolver).
nlohmann::json WriteFields(const Component& component);
// Sets the fields named in `fields`; unknown names throw std::runtime_error("unknown field 'x'"),
// bad values throw with "field 'x': reason".
void ReadFields(Component& component, const nlohmann::json& fields);

}  // namespace Engine

namespace nlohmann {

template <typename T>
struct adl_serializer<Engine::Live<T>> {
    static void to_json(json& value, const Engine::Live<T>& reference) {
        Engine::ReferenceResolver* resolver = Engine::ReferenceResolver::Current();
        value = resolver ? resolver->Write(reference.Get()) : json(nullptr);
    }
    static void from_json(const json& value, Engine::Live<T>& reference) {
        Engine::ReferenceResolver* resolver = Engine::ReferenceResolver::Current();
        if (!resolver) throw std::runtime_error("references can only be read while loading or copying");
        Engine::Object* object = resolver->Read(value);
        if (!object) {
            reference.Reset();
            return;
        }
        Engine::Object* resolved =
            Engine::ResolveAs(object, [](Engine::Object* candidate) { return dynamic_cast<T*>(candidate) != nullptr; });
        if (!resolved) throw std::runtime_error("the reference " + value.dump() + " is not of the field's type");
        reference = dynamic_cast<T*>(resolved);
    }
};

}  // namespace nlohmann
