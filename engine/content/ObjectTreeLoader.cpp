#include "content/ObjectTreeLoader.h"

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

bool IsNodeKey(const std::string& key) {
    for (const char* known :
         {"name", "id", "active", "layer", "tag", "position", "rotation", "scale", "components", "children"})
        if (key == known) return true;
    return false;
}

class TreeBuild : public ObjectResolver {
public:
    static constexpr int kMaxDepth = 256;

    TreeBuild(const std::string& file, Scene& scene, const RecordResolver* records)
        : _file(file), _scene(scene), _records(records) {}

    // Builds everything or, on an error, destroys what it built and rethrows.
    template <class F>
    void Run(F&& createRoots) {
        Application& app = Application::Current();
        Application::Batch batch(app);
        try {
            createRoots();
            AddComponents();
            ResolveReferences();
        } catch (...) {
            for (auto& root : _roots)
                if (GameObject* g = root.Get()) app.DestroyNow(*g);
            throw;
        }
    }

    GameObject* CreateNode(const Json& node, GameObject* parent, bool isRoot, const std::string& parentPath,
                           size_t index, int depth = 1) {
        std::string fallback = isRoot ? "#" + std::to_string(index) : parentPath + "/#" + std::to_string(index);
        if (!node.is_object()) throw LoadError(_file, ObjectSubject(fallback), "", "an object must be a JSON object");
        // Trees are built and destroyed recursively: a bound keeps an authored one off the stack's end.
        if (depth > kMaxDepth)
            throw LoadError(_file, ObjectSubject(fallback), "children",
                            "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string())
                throw LoadError(_file, ObjectSubject(fallback), "name", "expected a string, got " + JsonTypeName(*it));
            name = it->get<std::string>();
        }
        std::string path = isRoot ? name : parentPath + "/" + name;
        std::string subject = ObjectSubject(path);

        NodeFields fields;
        try {
            JsonSerializer::Read(node, fields);
        } catch (const SerializationError& e) {
            throw LoadError(_file, subject, e.Path(), e.Problem());
        }
        if (fields.layer < 0 || fields.layer > 31) throw LoadError(_file, subject, "layer", "a layer is 0 to 31");
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsNodeKey(it.key())) Log::Warning(_file + ": " + subject + ": unknown key '" + it.key() + "' is ignored");

        GameObject* object = _scene.CreateObject(name, parent);
        if (isRoot) {
            _roots.emplace_back(object);
            _rootObjects.push_back(object);
        }
        // Switched off before any component arrives, so none of them wakes.
        if (!fields.active) object->SetActive(false);
        object->SetLayer(fields.layer);
        object->SetTag(fields.tag);
        Transform& t = object->transform();
        t.SetLocalPosition(fields.position);
        t.SetLocalRotation(fields.rotation);
        t.SetLocalScale(fields.scale);
        _built.push_back({&node, object, path});

        if (auto it = node.find("id"); it != node.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                throw LoadError(_file, subject, "id", "expected a non-empty string, got " + JsonTypeName(*it));
            if (!_ids.emplace(it->get<std::string>(), object).second)
                throw LoadError(_file, subject, "id", "the id '" + it->get<std::string>() + "' is used twice");
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) throw LoadError(_file, subject, "children", "expected a list, got " + JsonTypeName(*it));
            for (size_t i = 0; i < it->size(); ++i) CreateNode((*it)[i], object, false, path, i, depth + 1);
        }
        return object;
    }

    void Request(const std::string& reference, const std::string& fieldPath,
                 std::function<std::string(GameObject&)> assign) override {
        _requests.push_back({reference, _subject, fieldPath, std::move(assign)});
    }

private:
    struct Built {
        const Json* node;
        GameObject* object;
        std::string path;
    };
    struct Pending {
        std::string reference;
        std::string subject;
        std::string field;
        std::function<std::string(GameObject&)> assign;
    };

    void AddComponents() {
        ReadOptions options;
        options.records = _records;
        options.objects = this;
        for (const Built& b : _built) {
            auto list = b.node->find("components");
            if (list == b.node->end()) continue;
            std::string subject = ObjectSubject(b.path);
            if (!list->is_array())
                throw LoadError(_file, subject, "components", "expected a list, got " + JsonTypeName(*list));
            for (size_t i = 0; i < list->size(); ++i) {
                const Json& entry = (*list)[i];
                std::string where = "components[" + std::to_string(i) + "]";
                if (!entry.is_object()) throw LoadError(_file, subject, where, "expected an object");
                auto type = entry.find("type");
                if (type == entry.end() || !type->is_string())
                    throw LoadError(_file, subject, where + ".type", "expected a component type name");
                const std::string& typeName = type->get_ref<const std::string&>();
                const ComponentRegistry::Entry* kind = ComponentRegistry::Find(typeName);
                if (!kind) throw LoadError(_file, subject, where + ".type", "unknown component type '" + typeName + "'");
                _subject = subject + ", component '" + typeName + "'";
                bool enabled = true;
                if (auto it = entry.find("enabled"); it != entry.end()) {
                    if (!it->is_boolean()) throw LoadError(_file, _subject, "enabled", "expected true or false");
                    enabled = it->get<bool>();
                }
                std::unique_ptr<Component> component = kind->create();
                static const Json kNoFields = Json::object();
                auto fields = entry.find("fields");
                const Json& values = fields == entry.end() ? kNoFields : *fields;
                try {
                    // No checking pass: a component that fails is dropped with the whole tree
                    // before anything sees it, so what it half took does not matter.
                    ReadState apply(options, true);
                    kind->read(values, *component, apply);
                } catch (const SerializationError& e) {
                    throw LoadError(_file, _subject, e.Path(), e.Problem());
                }
                Component& attached = b.object->AttachComponent(std::move(component));
                if (!enabled) attached.SetEnabled(false);
            }
        }
    }

    GameObject* Find(const std::string& reference) const {
        if (auto it = _ids.find(reference); it != _ids.end()) return it->second;
        size_t start = 0;
        size_t end = reference.find('/');
        std::string first = reference.substr(0, end);
        GameObject* at = nullptr;
        for (GameObject* root : _rootObjects)
            if (root->Name() == first) {
                at = root;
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

    void ResolveReferences() {
        for (Pending& p : _requests) {
            GameObject* target = Find(p.reference);
            if (!target) throw LoadError(_file, p.subject, p.field, "no object '" + p.reference + "' in this file");
            std::string problem = p.assign(*target);
            if (!problem.empty()) throw LoadError(_file, p.subject, p.field, problem);
        }
    }

    const std::string& _file;
    Scene& _scene;
    const RecordResolver* _records;
    std::vector<Handle<GameObject>> _roots;
    std::vector<GameObject*> _rootObjects;
    std::vector<Built> _built;
    std::unordered_map<std::string, GameObject*> _ids;
    std::vector<Pending> _requests;
    std::string _subject;
};

}  // namespace

GameObject* ObjectTreeLoader::Instantiate(const Json& root, const std::string& file, Scene& scene, GameObject* parent,
                                          const RecordResolver* records) {
    TreeBuild build(file, scene, records);
    GameObject* made = nullptr;
    build.Run([&] { made = build.CreateNode(root, parent, true, "", 0); });
    return made;
}

void ObjectTreeLoader::BuildScene(const Json& document, const std::string& file, Scene& scene,
                                  const RecordResolver* records) {
    if (!document.is_object()) throw LoadError(file, "", "", "a scene file holds one JSON object");
    auto objects = document.find("objects");
    if (objects == document.end()) return;
    if (!objects->is_array()) throw LoadError(file, "", "objects", "expected a list, got " + JsonTypeName(*objects));
    TreeBuild build(file, scene, records);
    build.Run([&] {
        for (size_t i = 0; i < objects->size(); ++i) build.CreateNode((*objects)[i], nullptr, true, "", i);
    });
}

}  // namespace Engine
