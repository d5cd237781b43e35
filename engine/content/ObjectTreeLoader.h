#pragma once
#include <memory>
#include <string>

#include "serialization/Json.h"
#include "serialization/ReadState.h"

namespace Engine {

class GameObject;
class Scene;
struct PreparedTree;

// Builds game objects from the JSON trees of object templates and scenes:
//     {"name": "Enemy", "id": "root", "active": true, "layer": 8, "tag": "",
//      "position": {"x": 0, "y": 1}, "rotation": 90, "scale": {"x": 1, "y": 1, "z": 1},
//      "components": [{"type": "Mover", "enabled": true, "fields": {"speed": 2, "target": "eye"}}],
//      "children": [{"name": "Eye", "id": "eye"}]}
// Position, rotation and scale are local. A field that refers to an object of the same file
// names its "id" or its path of names from the file's root ("Enemy/Eye"). The whole tree is
// built inside one Application::Batch, so every object and component exists before the
// first Awake. Any error destroys what was built and throws LoadError naming the file, the
// object's path (and component) and the field.
class ObjectTreeLoader {
public:
    // One template document; the root goes under parent (local placement) or to scene's roots.
    static GameObject* Instantiate(const Json& root, const std::string& file, Scene& scene, GameObject* parent,
                                   const RecordResolver* records);
    // The same in two steps, for a template made many times: what every instance shares is read
    // once (and its tree's errors thrown there); each instance then reads only its components'
    // fields. The prepared tree keeps root alive.
    static std::shared_ptr<const PreparedTree> Prepare(std::shared_ptr<const Json> root, const std::string& file);
    static GameObject* Instantiate(const PreparedTree& tree, Scene& scene, GameObject* parent,
                                   const RecordResolver* records);
    // A scene document: {"objects": [node, ...]}.
    static void BuildScene(const Json& document, const std::string& file, Scene& scene,
                           const RecordResolver* records);
};

}  // namespace Engine
