// Scene and template files, and the JSON form of node trees that Instantiate copies through.
//
// File format (assets/scenes/<Name>.json, assets/templates/<Name>.json):
//   { "objects": [ NODE, ... ] }            a template file holds exactly one object
//   NODE = { "name": "Panel", "id": "panel", "active": true,
//            "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [w, x, y, z], "scale": [x, y, z],
//            "components": [ { "type": "Button", "enabled": true, "fields": { ... } } ],
//            "children": [ NODE, ... ] }
// Every key but "name" is optional. In fields, a node or component is referenced by the "id" of a node
// of the same file: { "ref": "panel" } (the node, or its first component of the field's type) or
// { "ref": "panel", "component": "Button", "index": 0 }; null means none.
// Building is all or nothing: any error throws SceneFileError naming the file, the object path, the
// component and the field, and nothing of the file is left behind.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class Node;
class World;

class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds detached node trees (no moments run) from a document; `source` names it in errors.
std::vector<std::unique_ptr<Node>> BuildNodes(World& world, const nlohmann::json& document, const std::string& source);
// Reads and builds a file.
std::vector<std::unique_ptr<Node>> BuildNodesFromFile(World& world, const std::string& path);

// The JSON form of a subtree. References to nodes and components inside it become local ids;
// references outside it are written as { "external": N } with the targets appended to `externals`
// (pass null to write them as null).
nlohmann::json SerializeTree(const Node& root, std::vector<class Object*>* externals);
// Builds a detached copy from SerializeTree's output, resolving external ids through `externals`.
std::unique_ptr<Node> BuildTree(World& world, const nlohmann::json& tree, const std::vector<Object*>& externals,
                                const std::string& source);

// A readable dump of a subtree, for debugging.
std::string DumpTree(const Node& root);

}  // namespace Engine
