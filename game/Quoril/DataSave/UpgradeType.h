#pragma once

namespace Quoril::DataSave {

// Saved as its number; also keys the upgrade price tables and the upgrade screen's elements.
enum class UpgradeType : int { None = 0, Attack = 1, Defence = 2, Health = 3 };

}  // namespace Quoril::DataSave
