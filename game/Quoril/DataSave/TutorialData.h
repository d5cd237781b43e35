#pragma once

namespace Quoril::DataSave {

class TutorialData {
public:
    // Every tutorial step is done.
    bool IsCompleted = false;
    // Tutorial steps done so far.
    int Section = 0;

    template <class V>
    void VisitFields(V& v) {
        v("IsCompleted", IsCompleted);
        v("Section", Section);
    }
};

}  // namespace Quoril::DataSave
