/*
 * Two switch-off flags, both false at first, handed by name to a visitor that reads or writes
 * them.
 */
#pragma once

namespace Quoril::DataSave {

// true means switched off.
class SettingsData {
public:
    bool IsCloseVibration = false;
    bool IsCloseSound = false;

    template <class V>
    void VisitFields(V& v) {
        v("IsCloseVibration", IsCloseVibration);
        v("IsCloseSound", IsCloseSound);
    }
};

}  // namespace Quoril::DataSave
