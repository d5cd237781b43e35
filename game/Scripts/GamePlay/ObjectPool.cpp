/*
 * Keeps ready-made instances in categories and hands them out by template or index. Injection or
 * Awake first merges the authored lists into itemsToPool, then Awake builds the instances. The
 * item list, the instance lists and the positions share one index, and objectToIndex maps an asset
 * id to it. A request searches its category for a free instance and, failing that, grows the
 * category if its item allows it. An instance counts as free only when it is inactive and its
 * PoolSlot is not marked as handed out.
 */
#include "Scripts/GamePlay/ObjectPool.h"

#include <cassert>
#include <stdexcept>

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/PoolSlot.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace Game::Reusable {

namespace {
void Append(std::vector<ParticleObjectPoolItem>& to, const std::vector<ParticleObjectPoolItem>& from) {
    to.insert(to.end(), from.begin(), from.end());
}
}  // namespace

void ObjectPool::Inject(Engine::IObjectResolver& resolver) {
    InjectDep(resolver.Resolve<Quoril::DataSave::GameData>());
}

void ObjectPool::InjectDep(Quoril::DataSave::GameData& gameData) {
    (void)gameData;
    SetupData();
}

void ObjectPool::SetupData() {
    // Both injection and Awake come through here; a second merge would append every category
    // again.
    if (_merged) return;
    _merged = true;
    // The order of the lists fixes the category indices, which follow any entries already authored
    // in itemsToPool.
    for (auto* list : {&throwObjects, &mizzardItems, &effectorsItems, &enemyItems, &floatingTextsItems, &ducksItems,
                       &frogItems, &pigItems, &octopusItems, &snakeItems, &swordFishItems, &particles, &elephantItems,
                       &lobsterItems})
        Append(itemsToPool, *list);
}

Engine::GameObject* ObjectPool::CreateInstance(int index) {
    const ParticleObjectPoolItem& item = itemsToPool[static_cast<size_t>(index)];
    auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
    Engine::GameObject* instance = content.Instantiate(item.objectToPool, &gameObject());
    // Switched off at once, since Find passes over active instances.
    instance->SetActive(false);
    instance->AddComponent<PoolSlot>();
    return instance;
}

void ObjectPool::Awake() {
    // Scenes built without the container (tools, tests) still get their categories.
    SetupData();
    objectToIndex.clear();
    pooledObjectsList.clear();
    _positions.clear();
    std::vector<std::string> templates;
    for (const ParticleObjectPoolItem& item : itemsToPool)
        if (item.amountToPool > 0) templates.push_back(item.objectToPool.AssetId());
    Engine::Application::Current().GetService<Engine::ContentService>().PrepareTemplates(templates);
    for (size_t i = 0; i < itemsToPool.size(); ++i) {
        const ParticleObjectPoolItem& item = itemsToPool[i];
        std::vector<Engine::GameObject*> instances;
        try {
            for (int n = 0; n < item.amountToPool; ++n) instances.push_back(CreateInstance(static_cast<int>(i)));
        } catch (const std::exception& e) {
            // Nothing half-made stays: the category and those after it are left unmapped.
            for (Engine::GameObject* made : instances) Engine::GameObject::Destroy(made);
            Engine::Log::Error("Exeption= " + item.objectToPool.AssetId() + ": " + e.what());
            // CategoryCount now stays below the size of itemsToPool, so GetPooledObject rejects
            // the indices that were not built.
            return;
        }
        // If two categories share an asset id, the later one wins the lookup by template; the
        // earlier one can still be reached by index.
        objectToIndex[item.objectToPool.AssetId()] = static_cast<int>(i);
        pooledObjectsList.push_back(std::move(instances));
        _positions.push_back(0);
    }
}

Engine::GameObject* ObjectPool::HandOut(int index, int slot) {
    Engine::GameObject* instance = pooledObjectsList[static_cast<size_t>(index)][static_cast<size_t>(slot)];
    PoolSlot* marker = instance->GetComponent<PoolSlot>();
    assert(marker && !marker->HandedOut() && "a pooled instance is handed out twice");
    // Marked before the caller activates it, so another request in between cannot receive the same
    // instance.
    if (marker) marker->MarkHandedOut();
    return instance;
}

// Searches round-robin from the last position, so reuse is spread over the category. With three
// slots and position 0 the order is 1, 2, 0. An empty category skips the loop, so the modulo never
// divides by zero.
Engine::GameObject* ObjectPool::Find(int index) {
    auto& instances = pooledObjectsList[static_cast<size_t>(index)];
    const int n = static_cast<int>(instances.size());
    const int p = _positions[static_cast<size_t>(index)];
    // Every slot, starting after the one handed out last and ending with it.
    for (int k = 1; k <= n; ++k) {
        const int j = (p + k) % n;
        Engine::GameObject* instance = instances[static_cast<size_t>(j)];
        if (instance->ActiveSelf()) continue;
        PoolSlot* marker = instance->GetComponent<PoolSlot>();
        // Inactive but already taken: its user has not activated it yet.
        if (marker && marker->HandedOut()) continue;
        _positions[static_cast<size_t>(index)] = j;
        return HandOut(index, j);
    }
    return nullptr;
}

Engine::Task<Engine::GameObject*> ObjectPool::GetPooledObjectAsync(const Engine::TemplateRef& go) {
    auto it = objectToIndex.find(go.AssetId());
    if (it == objectToIndex.end()) {
        Engine::Log::Error("Exeption= " + go.AssetId());
        // An unknown template gives a completed task holding null, not a failed one, so callers
        // must test the result.
        return Engine::Task<Engine::GameObject*>::FromResult(nullptr);
    }
    return GetPooledObjectAsync(it->second);
}

Engine::Task<Engine::GameObject*> ObjectPool::GetPooledObjectAsync(int index) {
    try {
        return Engine::Task<Engine::GameObject*>::FromResult(GetPooledObject(index));
    } catch (const std::exception& e) {
        Engine::Log::Error("Exeption= " + itemsToPool.at(static_cast<size_t>(index)).objectToPool.AssetId() + ": " +
                           e.what());
        return Engine::Task<Engine::GameObject*>::FromException(std::current_exception());
    }
}

Engine::GameObject* ObjectPool::GetPooledObject(int index) {
    // Checked against the categories actually built, not against itemsToPool, because the instance
    // lists are indexed without a bounds check afterwards.
    if (index < 0 || index >= CategoryCount())
        throw std::out_of_range("the pool has no category " + std::to_string(index));
    if (Engine::GameObject* free = Find(index)) return free;
    if (!itemsToPool[static_cast<size_t>(index)].shouldExpand) return nullptr;
    Engine::GameObject* grown = CreateInstance(index);
    auto& instances = pooledObjectsList[static_cast<size_t>(index)];
    instances.push_back(grown);
    // The new instance sits in the last slot and goes through HandOut like any other, so it is
    // marked too.
    return HandOut(index, static_cast<int>(instances.size()) - 1);
}

const std::vector<Engine::GameObject*>& ObjectPool::GetAllPooledObjects(int index) const {
    return pooledObjectsList.at(static_cast<size_t>(index));
}

// Returns a copy, empty for an unknown template, whereas the overload by index returns a reference
// to the live list and throws when out of range.
std::vector<Engine::GameObject*> ObjectPool::GetAllPooledObjects(const Engine::TemplateRef& go) const {
    auto it = objectToIndex.find(go.AssetId());
    if (it == objectToIndex.end()) return {};
    return GetAllPooledObjects(it->second);
}

int ObjectPool::AddPoolItem(ParticleObjectPoolItem item) {
    if (item.amountToPool < 2) item.amountToPool = 2;
    // Appended before any instance is made, because CreateInstance reads the template from
    // itemsToPool by index; a failure takes the entry out again and rethrows.
    itemsToPool.push_back(item);
    const int index = static_cast<int>(itemsToPool.size()) - 1;
    std::vector<Engine::GameObject*> instances;
    try {
        for (int n = 0; n < item.amountToPool; ++n) instances.push_back(CreateInstance(index));
    } catch (...) {
        for (Engine::GameObject* made : instances) Engine::GameObject::Destroy(made);
        itemsToPool.pop_back();
        throw;
    }
    // Fills the gap left when Awake stopped early, so the new category lands on its own index.
    // With five items of which three were built, the new index is 5, and two empty categories are
    // added at 3 and 4 first.
    while (CategoryCount() < index) {
        pooledObjectsList.emplace_back();
        _positions.push_back(0);
    }
    objectToIndex[item.objectToPool.AssetId()] = index;
    pooledObjectsList.push_back(std::move(instances));
    _positions.push_back(0);
    return index;
}

void ObjectPool::DeactivateAll() {
    // Covers instances still in use as well as the free ones.
    for (auto& instances : pooledObjectsList)
        for (Engine::GameObject* instance : instances) instance->SetActive(false);
}

void ObjectPool::DeactivateAll(int index) {
    for (Engine::GameObject* instance : GetAllPooledObjects(index)) instance->SetActive(false);
}

}  // namespace Game::Reusable
