#pragma once
#include <map>
#include <string>
#include <vector>

#include "Scripts/GamePlay/ParticleObjectPoolItem.h"
#include "core/Component.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Engine {
class GameObject;
}
namespace Quoril::DataSave {
class GameData;
}

namespace Game::Reusable {

class PoolSlot;

// The level's store of reusable instances, one category per object template, made up front
// when the level is created. A user takes an inactive instance, places it, injects it if it
// needs injection and activates it in the same step, and gives it back by deactivating it.
class ObjectPool : public Engine::Component, public Engine::IInjectable {
public:
    std::vector<ParticleObjectPoolItem> itemsToPool;
    std::vector<ParticleObjectPoolItem> particles;
    std::vector<ParticleObjectPoolItem> throwObjects;
    std::vector<ParticleObjectPoolItem> mizzardItems;
    std::vector<ParticleObjectPoolItem> effectorsItems;
    std::vector<ParticleObjectPoolItem> enemyItems;
    std::vector<ParticleObjectPoolItem> floatingTextsItems;
    std::vector<ParticleObjectPoolItem> ducksItems;
    std::vector<ParticleObjectPoolItem> frogItems;
    std::vector<ParticleObjectPoolItem> pigItems;
    std::vector<ParticleObjectPoolItem> octopusItems;
    std::vector<ParticleObjectPoolItem> snakeItems;
    std::vector<ParticleObjectPoolItem> swordFishItems;
    std::vector<ParticleObjectPoolItem> elephantItems;
    std::vector<ParticleObjectPoolItem> lobsterItems;

    std::map<std::string, int> objectToIndex;
    std::vector<std::vector<Engine::GameObject*>> pooledObjectsList;

    void Inject(Engine::IObjectResolver& resolver) override;
    // Merges the authored category lists (the container runs it before the creation step).
    void InjectDep(Quoril::DataSave::GameData& gameData);
    // Fills every category.
    void Awake() override;

    // A free, inactive instance of the template, in the same step when one is free; a new one
    // when the category may grow; none when it may not, or when no category holds the template
    // (logged as "Exeption= " + asset id).
    Engine::Task<Engine::GameObject*> GetPooledObjectAsync(const Engine::TemplateRef& go);
    Engine::Task<Engine::GameObject*> GetPooledObjectAsync(int index);
    Engine::GameObject* GetPooledObject(int index);
    const std::vector<Engine::GameObject*>& GetAllPooledObjects(int index) const;
    std::vector<Engine::GameObject*> GetAllPooledObjects(const Engine::TemplateRef& go) const;
    // Appends a category of at least two instances and returns its index.
    int AddPoolItem(ParticleObjectPoolItem item);
    void DeactivateAll();
    void DeactivateAll(int index);

    int CategoryCount() const { return static_cast<int>(pooledObjectsList.size()); }
    // The slot handed out last in a category.
    int Position(int index) const { return _positions.at(static_cast<size_t>(index)); }

    template <class V>
    void VisitFields(V& v) {
        v("itemsToPool", itemsToPool);
        v("particles", particles);
        v("throwObjects", throwObjects);
        v("mizzardItems", mizzardItems);
        v("effectorsItems", effectorsItems);
        v("enemyItems", enemyItems);
        v("floatingTextsItems", floatingTextsItems);
        v("ducksItems", ducksItems);
        v("frogItems", frogItems);
        v("pigItems", pigItems);
        v("octopusItems", octopusItems);
        v("snakeItems", snakeItems);
        v("swordFishItems", swordFishItems);
        v("elephantItems", elephantItems);
        v("lobsterItems", lobsterItems);
    }

private:
    void SetupData();
    // Makes one inactive instance of the category's template; throws on a load error.
    Engine::GameObject* CreateInstance(int index);
    Engine::GameObject* HandOut(int index, int slot);
    Engine::GameObject* Find(int index);

    bool _merged = false;
    std::vector<int> _positions;
};

}  // namespace Game::Reusable
