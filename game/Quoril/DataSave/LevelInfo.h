#pragma once

namespace Quoril::DataSave {

// Whether one level can be played. Screens keep the entries they obtained.
struct LevelInfo {
    int Level = 0;
    bool IsOpen = false;

    template <class V>
    void VisitFields(V& v) {
        v("Level", Level);
        v("IsOpen", IsOpen);
    }
};

}  // namespace Quoril::DataSave
