/*
 * Turns JSON into detached node trees and live trees back into JSON. Building takes two passes:
 * Builder first creates all nodes and components while collecting ids, then reads the component
 * fields, whose references are looked up among those ids. Writing mirrors this: SerializeTree
 * numbers every node before WriteNode writes any. Both directions install a ReferenceResolver for
 * the time fields are handled, which maps object pointers to "ref" or "external" entries.
 * SerializeTree and BuildTree together copy a tree, with an externals list carrying the pointers
 * that lead out of it.
 */
#include "engine/scene_file.h"

#include <map>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>

#include "engine/data_assets.h"
#include "engine/node.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace Engine {
namespace {

using nlohmann::json;

// Field data put aside until every object exists. `fields` points into the caller's document,
// which must stay alive and unchanged until ReadAllFields is done; `component` stays valid because
// moving its unique_ptr does not move the object.
struct PendingFields {
    Component* component;
    const json* fields;
    std::string objectPath;
    std::string typeName;
};

// A non-number inside the array throws from get; BuildObject catches both errors and adds the
// object's path.
glm::vec3 ReadVector3(const json& value, const char* key) {
    if (!value.is_array() || value.size() != 3) throw std::runtime_error(std::string("\"") + key + "\" must be [x, y, z]");
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

// Three numbers are Euler angles in degrees, so [0, 90, 0] is a quarter turn about y. Four numbers
// are a quaternion with w first, the order WriteNode uses, so [1, 0, 0, 0] means no rotation.
glm::quat ReadRotation(const json& value) {
    if (value.is_array() && value.size() == 3)
        return glm::quat(glm::radians(glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>())));
    if (value.is_array() && value.size() == 4)
        return glm::quat(value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>());
    throw std::runtime_error("\"rotation\" must be [x, y, z] degrees or [w, x, y, z]");
}

// Resolves file-local references while the fields of one document are read.
class FileResolver final : public ReferenceResolver {
public:
    // Filled by BuildObject, and complete before any field is read.
    std::unordered_map<std::string, Node*> nodesById;
    // Set only by BuildTree. In a plain scene file it stays null, and an "external" reference is
    // an error.
    const std::vector<Object*>* externals = nullptr;

    // This resolver is used only for reading, so nothing is ever written through it.
    json Write(const Object*) override { return nullptr; }

    // Returns null only for a JSON null or a null entry in the externals; a reference that cannot
    // be resolved throws, and ReadAllFields adds the object and component to the message.
    Object* Read(const json& reference) override {
        if (reference.is_null()) return nullptr;
        if (reference.is_object() && reference.contains("external")) {
            const auto index = reference["external"].get<std::size_t>();
            if (!externals || index >= externals->size()) throw std::runtime_error("unknown external reference");
            return (*externals)[index];
        }
        if (!reference.is_object() || !reference.contains("ref"))
            throw std::runtime_error("a reference must be null or { \"ref\": id }, not " + reference.dump());
        const std::string id = reference["ref"].get<std::string>();
        const auto found = nodesById.find(id);
        if (found == nodesById.end()) throw std::runtime_error("no object with id '" + id + "'");
        Node* node = found->second;
        if (!reference.contains("component")) return node;
        const std::string type = reference["component"].get<std::string>();
        const std::size_t wanted = reference.value("index", std::size_t{0});
        std::size_t seen = 0;
        // The index counts components of the named type only: with types A, B, A, component A with
        // index 1 is the third one. The && keeps `seen` from advancing on other types.
        for (Component* component : node->Components())
            if (component->TypeName() == type && seen++ == wanted) return component;
        throw std::runtime_error("object '" + id + "' has no component " + type + " #" + std::to_string(wanted));
    }
};

class Builder {
public:
    Builder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

    // Builds one object and, by recursion, its children, and returns the detached subtree. Every
    // problem in the object ends in a SceneFileError through Fail, and the unique_ptr then frees
    // what was built so far.
    std::unique_ptr<Node> BuildObject(const json& object, Node* parent, const std::string& parentPath) {
        if (!object.is_object()) Fail(parentPath, "", "", "an object must be a JSON object");
        if (!object.contains("name") || !object["name"].is_string()) Fail(parentPath, "", "", "an object needs a \"name\"");
        const std::string name = object["name"].get<std::string>();
        // The path serves error messages: a child "Icon" under "Menu/Button" becomes
        // "Menu/Button/Icon".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::unique_ptr<Node> node = world_.NewDetachedNode(name);
        // Stays valid after `node` is returned and moved into its parent, so ids and pending
        // fields can keep pointing at this object.
        Node& built = *node;
        // JSON type errors, such as "active" given as text, say nothing about the object; catching
        // them here adds its path.
        try {
            built.SetActive(object.value("active", true));
            if (object.contains("position")) built.SetLocalPosition(ReadVector3(object["position"], "position"));
            if (object.contains("rotation")) built.SetLocalRotation(ReadRotation(object["rotation"]));
            if (object.contains("scale")) built.SetLocalScale(ReadVector3(object["scale"], "scale"));
        } catch (const std::exception& error) {
            Fail(path, "", "", error.what());
        }
        if (object.contains("id")) {
            if (!object["id"].is_string()) Fail(path, "", "", "\"id\" must be a string");
            const std::string id = object["id"].get<std::string>();
            // emplace leaves an existing entry alone and reports false, which is how a repeated id
            // is noticed. Ids must be unique across all objects of one Builder, not just among
            // siblings.
            if (!resolver.nodesById.emplace(id, &built).second) Fail(path, "", "", "the id '" + id + "' is used twice");
        }
        (void)parent;
        if (object.contains("components")) {
            const json& components = object["components"];
            if (!components.is_array()) Fail(path, "", "", "\"components\" must be an array");
            for (const json& entry : components) {
                if (!entry.is_object()) Fail(path, "", "", "a component must be a JSON object");
                if (entry.contains("type") && !entry["type"].is_string()) Fail(path, "", "", "a component's \"type\" must be a string");
                if (entry.contains("enabled") && !entry["enabled"].is_boolean()) Fail(path, "", "", "\"enabled\" must be true or false");
                const std::string type = entry.value("type", std::string());
                const TypeInfo* info = ComponentRegistry::Instance().Find(type);
                if (!info) Fail(path, type, "", "unknown component type '" + type + "'");
                std::unique_ptr<Component> component = info->Create();
                // Taken before the move below empties `component`.
                Component& added = *component;
                AttachDetached(built, std::move(component), *info);
                added.SetEnabled(entry.value("enabled", true));
                // Only noted here: a field may refer to an object that comes later in the document
                // and has no node yet.
                if (entry.contains("fields")) pending_.push_back({&added, &entry["fields"], path, type});
            }
        }
        if (object.contains("children")) {
            const json& children = object["children"];
            if (!children.is_array()) Fail(path, "", "", "\"children\" must be an array");
            // The child arrives with its own subtree complete, and children keep the order they
            // have in the document.
            for (const json& child : children) AdoptDetached(built, BuildObject(child, &built, path));
        }
        return node;
    }

    // Second pass, run once after the last BuildObject call; earlier, references to objects not
    // yet built would fail.
    void ReadAllFields() {
        // ReadFields takes no resolver argument; the scope makes this one current for the calls
        // below and ends with the method.
        ReferenceResolver::Scope scope(resolver);
        for (const PendingFields& pending : pending_) {
            try {
                ReadFields(*pending.component, *pending.fields);
            } catch (const std::exception& error) {
                Fail(pending.objectPath, pending.typeName, "", error.what());
            }
        }
    }

    // Joins the parts that are not empty, giving for instance "menu.json: object 'Menu/Button':
    // component Label: reason". It always throws, so callers need no return after it.
    [[noreturn]] void Fail(const std::string& path, const std::string& component, const std::string& field,
                           const std::string& reason) const {
        std::string message = source_;
        if (!path.empty()) message += ": object '" + path + "'";
        if (!component.empty()) message += ": component " + component;
        if (!field.empty()) message += ": field '" + field + "'";
        throw SceneFileError(message + ": " + reason);
    }

    FileResolver resolver;

private:
    // Both are defined further down, because they need SceneBuilder's full definition.
    static void AttachDetached(Node& node, std::unique_ptr<Component> component, const TypeInfo& info);
    static void AdoptDetached(Node& parent, std::unique_ptr<Node> child);

    World& world_;
    std::string source_;
    std::vector<PendingFields> pending_;
};

}  // namespace

// Detached trees are assembled through the nodes' internals: no world moments may run yet.
class SceneBuilder {
public:
    static void Attach(Node& node, std::unique_ptr<Component> component, const TypeInfo& info) {
        component->node_ = &node;
        // WriteNode refuses a component without a type, so this link is also what allows a loaded
        // object to be copied later.
        component->type_ = &info;
        node.components_.push_back(std::move(component));
    }
    static void Adopt(Node& parent, std::unique_ptr<Node> child) {
        // The back pointer and the ownership in children_ are set together, so the tree is
        // consistent in both directions.
        child->parent_ = &parent;
        parent.children_.push_back(std::move(child));
    }
};

namespace {
void Builder::AttachDetached(Node& node, std::unique_ptr<Component> component, const TypeInfo& info) {
    SceneBuilder::Attach(node, std::move(component), info);
}
void Builder::AdoptDetached(Node& parent, std::unique_ptr<Node> child) { SceneBuilder::Adopt(parent, std::move(child)); }
}  // namespace

// Either returns all roots with their fields read or throws SceneFileError; in that case the nodes
// already built are freed and the caller never receives part of a scene.
std::vector<std::unique_ptr<Node>> BuildNodes(World& world, const json& document, const std::string& source) {
    Builder builder(world, source);
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        builder.Fail("", "", "", "a scene file needs an \"objects\" array");
    std::vector<std::unique_ptr<Node>> roots;
    for (const json& object : document["objects"]) roots.push_back(builder.BuildObject(object, nullptr, ""));
    builder.ReadAllFields();
    return roots;
}

std::vector<std::unique_ptr<Node>> BuildNodesFromFile(World& world, const std::string& path) {
    auto document = ReadJson(path, JsonFileKind::Scene);
    // A file that cannot be read or parsed surfaces as the same exception type as a fault in its
    // content.
    if (!document) throw SceneFileError(document.error);
    return BuildNodes(world, *document.value, path);
}

namespace {

// Writes references into the tree as local ids, and others as externals.
class TreeWriter final : public ReferenceResolver {
public:
    // Must hold the whole tree before writing starts: a node missing here is treated as lying
    // outside the tree.
    std::unordered_map<const Node*, std::string> idOfNode;
    // When null, references that leave the tree are written as null.
    std::vector<Object*>* externals = nullptr;

    json Write(const Object* target) override {
        // A reference to a dead object is saved as null rather than as an entry that could not be
        // resolved.
        if (!target || !target->IsAlive()) return nullptr;
        if (const auto* node = dynamic_cast<const Node*>(target)) {
            if (const auto found = idOfNode.find(node); found != idOfNode.end()) return {{"ref", found->second}};
            return External(target);
        }
        const auto* component = dynamic_cast<const Component*>(target);
        if (!component) return nullptr;
        const auto found = idOfNode.find(&component->GetNode());
        if (found == idOfNode.end()) return External(target);
        // Counts earlier siblings of the same type, the counterpart of FileResolver::Read: in A,
        // B, A the last one gets index 1.
        std::size_t index = 0;
        for (Component* sibling : component->GetNode().Components()) {
            if (sibling == component) break;
            if (sibling->TypeName() == component->TypeName()) ++index;
        }
        return {{"ref", found->second}, {"component", component->TypeName()}, {"index", index}};
    }
    Object* Read(const json&) override { return nullptr; }

private:
    // The number written is the position in the list. A target referenced twice gets two entries,
    // which both lead back to it.
    json External(const Object* target) {
        if (!externals) return nullptr;
        externals->push_back(const_cast<Object*>(target));
        return {{"external", externals->size() - 1}};
    }
};

// Writes the format BuildObject reads, and recurses through the children. The node must already
// have an id, as `at` throws otherwise.
json WriteNode(const Node& node, TreeWriter& writer) {
    json object = {{"name", node.Name()}, {"id", writer.idOfNode.at(&node)}, {"active", node.ActiveSelf()}};
    const glm::vec3 position = node.LocalPosition();
    const glm::quat rotation = node.LocalRotation();
    const glm::vec3 scale = node.LocalScale();
    object["position"] = {position.x, position.y, position.z};
    object["rotation"] = {rotation.w, rotation.x, rotation.y, rotation.z};
    object["scale"] = {scale.x, scale.y, scale.z};
    json components = json::array();
    for (const Component* component : node.Components()) {
        // Builder recreates components by looking up their type name, so one without a registered
        // type could not be restored; the whole copy fails instead of silently losing it.
        if (!component->Type())
            throw std::runtime_error("cannot copy '" + node.Path() + "': a component type is not registered");
        components.push_back({{"type", component->TypeName()}, {"enabled", component->Enabled()},
                              {"fields", WriteFields(*component)}});
    }
    object["components"] = std::move(components);
    json children = json::array();
    for (const Node* child : node.Children())
        if (!child->IsPendingDestroy()) children.push_back(WriteNode(*child, writer));
    object["children"] = std::move(children);
    return object;
}

}  // namespace

json SerializeTree(const Node& root, std::vector<Object*>* externals) {
    TreeWriter writer;
    writer.externals = externals;
    std::size_t next = 0;
    // Ids are "0", "1", "2" in visiting order, as strings because BuildObject accepts nothing
    // else. Numbering comes first so that a field can refer to a node written later.
    root.VisitSubtree([&](const Node& node) { writer.idOfNode.emplace(&node, std::to_string(next++)); });
    ReferenceResolver::Scope scope(writer);
    return WriteNode(root, writer);
}

// `externals` must be the list SerializeTree filled for this tree, in the same order, since
// references hold positions in it. Each call has its own Builder and id table, so one tree can be
// built repeatedly without its ids clashing.
std::unique_ptr<Node> BuildTree(World& world, const json& tree, const std::vector<Object*>& externals,
                                const std::string& source) {
    Builder builder(world, source);
    builder.resolver.externals = &externals;
    std::unique_ptr<Node> root = builder.BuildObject(tree, nullptr, "");
    builder.ReadAllFields();
    return root;
}

// Without an externals list, references out of the tree show as null in the text, which is
// indented by two spaces.
std::string DumpTree(const Node& root) { return SerializeTree(root, nullptr).dump(2); }

}  // namespace Engine
