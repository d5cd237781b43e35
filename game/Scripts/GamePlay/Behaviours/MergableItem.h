#pragma once
#include <vector>

#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/Item.h"
#include "physics/Collision2D.h"
#include "render/TextRenderer.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// An item that merges: two touching items of equal kind and level ask the merge queue to turn
// them into one item of the next level. The queue drives the three hooks (MergingStart, Merged,
// NewMergedItem); the contact lists here tell it whether a pair still touches.
class MergableItem : public Item, public IEffectable, public Engine::ICollisionHandler2D {
public:
    // The level label; shows itemLevel + 1.
    Engine::Handle<Engine::TextRenderer> levelText;

    Behaviours::ItemType ItemType() const override { return Item::ItemType(); }
    int ItemLevel() const override { return itemLevel; }
    // Writing the level also refreshes the label.
    void SetItemLevel(int level);

    bool IsMerging() const { return _isMerging; }
    void SetIsMerging(bool value) { _isMerging = value; }

    void Awake() override;
    void OnEnable() override;

    // Contact rule: an equal item that begins touching is listed and a merge is asked for (each
    // side asks, so one contact yields two requests); an ending contact unlists one occurrence.
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
    void OnCollisionExit2D(const Engine::Collision2D& collision) override;

    // The approach: merging from now on, collider off, a 0.1 s move to (targetPosition, 0) on the
    // physics clock; completes when the move has finished.
    Engine::Task<> MergingStart(MergableItem* otherMergeItem, Engine::Vector2 targetPosition);
    // Back to the pool.
    void Merged();
    // The pop-in of the result: at rest, grows from its small start scale to 1 in 0.2 s, then
    // wobbles for 0.5 s; the hit particle plays at once.
    void NewMergedItem();
    bool IsTouching(const MergableItem* otherMergeItem) const;
    // Lists the other item as touching (unless it already is), for the hole's sweep.
    void MergeOutsource(MergableItem* otherMergeItem);
    size_t TouchingCount() const { return _mergableItems.size(); }


    template <class V>
    void VisitFields(V& v) {
        Item::VisitFields(v);
        v("itemLevel", itemLevel);
        v("levelText", levelText);
    }

protected:
    void RefreshLabel();

    int itemLevel = 0;

private:
    bool _isMerging = false;
    // Compared only, never followed: the entries are items of the same pool.
    std::vector<const MergableItem*> _mergableItems;
};

}  // namespace Gameplay::Behaviours
