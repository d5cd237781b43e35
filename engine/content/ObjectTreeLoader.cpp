/*
 * Turns JSON object trees into live game objects in two passes. TreePreparer walks the JSON once
 * into a PreparedTree, a flat list of nodes with their placement, ids and component kinds.
 * TreeBuild then walks that list to create the objects, attach components with their fields read,
 * and last resolve the object references that field reading queued. References wait until the end
 * because a field may name an object that gets its components later. The build runs inside one
 * batch, and a failure destroys the roots it created.
 */
#include "content/ObjectTreeLoader.h"

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "serialization/JsonSerializer.h"
#include "serialization/SerializationError.h"

namespace Engine {

namespace {

// What an object node sets besides its name, components and children.
struct NodeFields {
    bool active = true;
    int layer = 0;
    std::string tag;
    Vector3 position;
    float rotation = 0.f;
    Vector3 scale{1.f, 1.f, 1.f};
    template <class V>
    void VisitFields(V& v) {
        v("active", active);
        v("layer", layer);
        v("tag", tag);
        // Bounded so that no placement can carry the colliders below it out of float range.
        v("position", position, FieldRange{-1e6, 1e6});
        v("rotation", rotation, FieldRange{-1e7, 1e7});
        v("scale", scale, FieldRange{-1e3, 1e3});
    }
};

std::string ObjectSubject(const std::string& path) { return "object '" + path + "'"; }

// Has to list the keys that AddNode, AddParts and NodeFields read; one left out would be reported
// as ignored although it is used.
bool IsNodeKey(const std::string& key) {
    for (const char* known :
         {"name", "id", "active", "layer", "tag", "position", "rotation", "scale", "components", "children"})
        if (key == known) return true;
    return false;
}

}  // namespace

// Everything about a tree that does not depend on the instance: its nodes in the order they are
// built (each after its parent), their placement, ids and component kinds. Reading component
// fields is left to each instance, since their records and object references belong to it.
struct PreparedTree {
    struct Part {
        // Null only in a part that carries a problem, which the build rethrows before it touches
        // kind.
        const ComponentRegistry::Entry* kind = nullptr;
        bool enabled = true;
        // Points into the JSON document, or at a shared empty object when the entry has no fields,
        // so the document must outlive the tree.
        const Json* fields = nullptr;
        std::string subject;            // "object 'A/B', component 'Kind'"
        std::exception_ptr problem;     // met at this point of the build, in the order it always was
    };
    struct Node {
        std::string name;
        std::string path;
        int parent = -1;  // -1: a root
        NodeFields fields;
        std::vector<Part> parts;
    };
    std::string file;
    // Stays null when a tree is built at once from a caller's document, since that document
    // outlives the local tree.
    std::shared_ptr<const Json> owner;  // keeps the nodes' JSON alive for a cached tree
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::unordered_map<std::string, int> ids;
};

namespace {

class TreePreparer {
public:
    // The root counts as level 1, so 256 levels pass and the 257th throws.
    static constexpr int kMaxDepth = 256;

    explicit TreePreparer(PreparedTree& tree) : _tree(tree) {}

    void AddRoot(const Json& node, size_t index) {
        // The current node count is the root's index to be, because AddNode appends the root
        // itself ahead of its children.
        _tree.roots.push_back(static_cast<int>(_tree.nodes.size()));
        AddNode(node, -1, "", index, 1);
    }

    // Component problems are kept where they were met; the tree's own ones throw at once, as
    // they always came before any component was read.
    void AddParts() {
        // Reads _json by node index, so it must run after the last AddRoot, when both lists are
        // complete and line up.
        for (size_t n = 0; n < _tree.nodes.size(); ++n) {
            PreparedTree::Node& node = _tree.nodes[n];
            const Json& json = *_json[n];
            auto list = json.find("components");
            if (list == json.end()) continue;
            std::string subject = ObjectSubject(node.path);
            try {
                if (!list->is_array())
                    throw LoadError(_tree.file, subject, "components", "expected a list, got " + JsonTypeName(*list));
                for (size_t i = 0; i < list->size(); ++i) node.parts.push_back(Part(subject, (*list)[i], i));
            } catch (const LoadError&) {
                // With components[2] bad, parts 0 and 1 stay and this marker follows them, so a
                // build attaches those two and then throws. Later nodes are left unread, since no
                // build gets past the marker.
                PreparedTree::Part failed;
                failed.problem = std::current_exception();
                node.parts.push_back(std::move(failed));
                return;
            }
        }
    }

private:
    // Checks one entry of a components list and looks its type up in the registry, so that
    // instances of a prepared tree need no lookup by name. The fields are not read here, only
    // pointed at.
    PreparedTree::Part Part(const std::string& subject, const Json& entry, size_t i) {
        const std::string& file = _tree.file;
        std::string where = "components[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw LoadError(file, subject, where, "expected an object");
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string())
            throw LoadError(file, subject, where + ".type", "expected a component type name");
        const std::string& typeName = type->get_ref<const std::string&>();
        PreparedTree::Part part;
        part.kind = ComponentRegistry::Find(typeName);
        if (!part.kind) throw LoadError(file, subject, where + ".type", "unknown component type '" + typeName + "'");
        part.subject = subject + ", component '" + typeName + "'";
        if (auto it = entry.find("enabled"); it != entry.end()) {
            if (!it->is_boolean()) throw LoadError(file, part.subject, "enabled", "expected true or false");
            part.enabled = it->get<bool>();
        }
        // Static because parts keep a pointer to it, which has to stay valid after the preparer is
        // gone.
        static const Json kNoFields = Json::object();
        auto fields = entry.find("fields");
        part.fields = fields == entry.end() ? &kNoFields : &*fields;
        return part;
    }

    void AddNode(const Json& node, int parent, const std::string& parentPath, size_t index, int depth) {
        const std::string& file = _tree.file;
        const bool isRoot = parent < 0;
        // Names the node by its position until its own name is known to be good: the first root is
        // '#0', the second child of 'Enemy' is 'Enemy/#1'.
        std::string fallback = isRoot ? "#" + std::to_string(index) : parentPath + "/#" + std::to_string(index);
        if (!node.is_object()) throw LoadError(file, ObjectSubject(fallback), "", "an object must be a JSON object");
        // Trees are built and destroyed recursively: a bound keeps an authored one off the stack's end.
        if (depth > kMaxDepth)
            throw LoadError(file, ObjectSubject(fallback), "children",
                            "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        PreparedTree::Node built;
        built.name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string())
                throw LoadError(file, ObjectSubject(fallback), "name", "expected a string, got " + JsonTypeName(*it));
            built.name = it->get<std::string>();
        }
        built.path = isRoot ? built.name : parentPath + "/" + built.name;
        built.parent = parent;
        std::string subject = ObjectSubject(built.path);
        try {
            JsonSerializer::Read(node, built.fields);
        } catch (const SerializationError& e) {
            throw LoadError(file, subject, e.Path(), e.Problem());
        }
        if (built.fields.layer < 0 || built.fields.layer > 31) throw LoadError(file, subject, "layer", "a layer is 0 to 31");
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsNodeKey(it.key())) Log::Warning(file + ": " + subject + ": unknown key '" + it.key() + "' is ignored");

        // The node is appended before its children are visited, which gives each parent a lower
        // index than its children; CreateObjects relies on that.
        const int self = static_cast<int>(_tree.nodes.size());
        // Copied because built is about to be moved from and the children still need the path. A
        // reference into nodes would dangle once a child's push_back reallocates the list.
        std::string path = built.path;
        _tree.nodes.push_back(std::move(built));
        _json.push_back(&node);

        if (auto it = node.find("id"); it != node.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                throw LoadError(file, subject, "id", "expected a non-empty string, got " + JsonTypeName(*it));
            // Ids are shared by the whole file, so two roots of one scene cannot use the same one.
            // emplace keeps the first entry and reports false for the second.
            if (!_tree.ids.emplace(it->get<std::string>(), self).second)
                throw LoadError(file, subject, "id", "the id '" + it->get<std::string>() + "' is used twice");
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) throw LoadError(file, subject, "children", "expected a list, got " + JsonTypeName(*it));
            for (size_t i = 0; i < it->size(); ++i) AddNode((*it)[i], self, path, i, depth + 1);
        }
    }

    PreparedTree& _tree;
    std::vector<const Json*> _json;  // each node's object, by node index
};

// Builds one instance of a prepared tree. It passes itself to the field reader as the
// ObjectResolver, so references met while reading come back through Request and wait in _requests.
// Made for a single Run, as its lists are not cleared.
class TreeBuild : public ObjectResolver {
public:
    TreeBuild(const PreparedTree& tree, Scene& scene, const RecordResolver* records)
        : _tree(tree), _scene(scene), _records(records) {}

    // Builds everything or, on an error, destroys what it built and rethrows.
    void Run(GameObject* parent) {
        Application& app = Application::Current();
        // Declared outside the try, so on an error the objects are destroyed while the batch is
        // still open and before any of their components has woken.
        Application::Batch batch(app);
        try {
            CreateObjects(parent);
            AddComponents();
            ResolveReferences();
        } catch (...) {
            for (auto& root : _roots)
                if (GameObject* g = root.Get()) app.DestroyNow(*g);
            throw;
        }
    }

    // Meaningful only after Run has succeeded, since _objects is empty before it. Null for a tree
    // without roots.
    GameObject* FirstRoot() const { return _tree.roots.empty() ? nullptr : _objects[static_cast<size_t>(_tree.roots[0])]; }

    void Request(const std::string& reference, const std::string& fieldPath,
                 std::function<std::string(GameObject&)> assign) override {
        // Copies the subject of the component being read, so this may only be called during the
        // read in AddComponents, when _subject is set.
        _requests.push_back({reference, *_subject, fieldPath, std::move(assign)});
    }

private:
    struct Pending {
        std::string reference;
        std::string subject;
        std::string field;
        std::function<std::string(GameObject&)> assign;
    };

    void CreateObjects(GameObject* parent) {
        _objects.reserve(_tree.nodes.size());
        // Parents come first in the node list, so _objects already holds the parent whenever a
        // child asks for it.
        for (const PreparedTree::Node& node : _tree.nodes) {
            const bool isRoot = node.parent < 0;
            GameObject* object =
                _scene.CreateObject(node.name, isRoot ? parent : _objects[static_cast<size_t>(node.parent)]);
            _objects.push_back(object);
            if (isRoot) _roots.emplace_back(object);
            // Switched off before any component arrives, so none of them wakes.
            if (!node.fields.active) object->SetActive(false);
            object->SetLayer(node.fields.layer);
            object->SetTag(node.fields.tag);
            Transform& t = object->transform();
            t.SetLocalPosition(node.fields.position);
            t.SetLocalRotation(node.fields.rotation);
            t.SetLocalScale(node.fields.scale);
        }
    }

    void AddComponents() {
        ReadOptions options;
        options.records = _records;
        options.objects = this;
        for (size_t n = 0; n < _tree.nodes.size(); ++n) {
            for (const PreparedTree::Part& part : _tree.nodes[n].parts) {
                // A problem found while preparing surfaces only here, after the parts ahead of it
                // were read, so an earlier component's field error is the one reported.
                if (part.problem) std::rethrow_exception(part.problem);
                _subject = &part.subject;
                std::unique_ptr<Component> component = part.kind->create();
                try {
                    // No checking pass: a component that fails is dropped with the whole tree
                    // before anything sees it, so what it half took does not matter.
                    ReadState apply(options, true);
                    part.kind->read(*part.fields, *component, apply);
                } catch (const SerializationError& e) {
                    throw LoadError(_tree.file, part.subject, e.Path(), e.Problem());
                }
                // Attached only once its fields are read: if the read throws, the unique_ptr still
                // owns the component and frees it.
                Component& attached = _objects[n]->AttachComponent(std::move(component));
                // The open batch holds back waking, so this comes before Awake. A component
                // disabled here still gets Awake with its object, but no OnEnable until it is
                // enabled.
                if (!part.enabled) attached.SetEnabled(false);
            }
        }
    }

    // Tries the reference as an id, then as a path of names: 'Enemy/Eye' takes the first root
    // named Enemy and then its first child named Eye. There is no going back, so if only a second
    // Enemy has an Eye the result is null. An object whose name contains a slash can be reached by
    // id alone.
    GameObject* Find(const std::string& reference) const {
        if (auto it = _tree.ids.find(reference); it != _tree.ids.end()) return _objects[static_cast<size_t>(it->second)];
        size_t start = 0;
        size_t end = reference.find('/');
        // Without a slash end is npos, so first is the whole reference and the loop below does not
        // run.
        std::string first = reference.substr(0, end);
        GameObject* at = nullptr;
        for (int root : _tree.roots)
            if (_objects[static_cast<size_t>(root)]->Name() == first) {
                at = _objects[static_cast<size_t>(root)];
                break;
            }
        while (at && end != std::string::npos) {
            start = end + 1;
            end = reference.find('/', start);
            std::string name = reference.substr(start, end == std::string::npos ? std::string::npos : end - start);
            GameObject* next = nullptr;
            for (Transform* child : at->transform().Children())
                if (child->gameObject().Name() == name) {
                    next = &child->gameObject();
                    break;
                }
            at = next;
        }
        return at;
    }

    // Runs after the last component is attached, so assign sees the target complete, whatever the
    // order in the file. A non-empty string from assign is the reason the target does not fit, and
    // it fails the whole build.
    void ResolveReferences() {
        for (Pending& p : _requests) {
            GameObject* target = Find(p.reference);
            if (!target) throw LoadError(_tree.file, p.subject, p.field, "no object '" + p.reference + "' in this file");
            std::string problem = p.assign(*target);
            if (!problem.empty()) throw LoadError(_tree.file, p.subject, p.field, problem);
        }
    }

    const PreparedTree& _tree;
    Scene& _scene;
    const RecordResolver* _records;
    std::vector<Handle<GameObject>> _roots;
    std::vector<GameObject*> _objects;  // by node index
    std::vector<Pending> _requests;
    const std::string* _subject = nullptr;
};

}  // namespace

std::shared_ptr<const PreparedTree> ObjectTreeLoader::Prepare(std::shared_ptr<const Json> root, const std::string& file) {
    auto tree = std::make_shared<PreparedTree>();
    tree->file = file;
    // The document goes into owner before it is read, because the parts will point into it. It
    // must not be null, as the next step dereferences it. Errors of the tree throw from here;
    // component problems are stored and thrown by each Instantiate.
    tree->owner = std::move(root);
    TreePreparer preparer(*tree);
    preparer.AddRoot(*tree->owner, 0);
    preparer.AddParts();
    return tree;
}

GameObject* ObjectTreeLoader::Instantiate(const PreparedTree& tree, Scene& scene, GameObject* parent,
                                          const RecordResolver* records) {
    TreeBuild build(tree, scene, records);
    build.Run(parent);
    return build.FirstRoot();
}

GameObject* ObjectTreeLoader::Instantiate(const Json& root, const std::string& file, Scene& scene, GameObject* parent,
                                          const RecordResolver* records) {
    PreparedTree tree;
    tree.file = file;
    TreePreparer preparer(tree);
    preparer.AddRoot(root, 0);
    preparer.AddParts();
    return Instantiate(tree, scene, parent, records);
}

void ObjectTreeLoader::BuildScene(const Json& document, const std::string& file, Scene& scene,
                                  const RecordResolver* records) {
    if (!document.is_object()) throw LoadError(file, "", "", "a scene file holds one JSON object");
    auto objects = document.find("objects");
    // A scene without an objects list is an empty scene, not an error.
    if (objects == document.end()) return;
    if (!objects->is_array()) throw LoadError(file, "", "objects", "expected a list, got " + JsonTypeName(*objects));
    PreparedTree tree;
    tree.file = file;
    TreePreparer preparer(tree);
    // All roots go into one tree, so ids and name paths reach from one root to another and nothing
    // wakes until the last root is built. AddParts follows once for all of them.
    for (size_t i = 0; i < objects->size(); ++i) preparer.AddRoot((*objects)[i], i);
    preparer.AddParts();
    TreeBuild build(tree, scene, records);
    build.Run(nullptr);
}

}  // namespace Engine
