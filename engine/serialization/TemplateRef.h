#pragma once
#include <string>

namespace Engine {

// A field that points at an object template by its asset id (the template's path under
// content/templates/ without ".json", e.g. "Enemy" or "effects/Smoke").
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string assetId) : _assetId(std::move(assetId)) {}

    const std::string& AssetId() const { return _assetId; }
    bool IsSet() const { return !_assetId.empty(); }
    bool operator==(const TemplateRef&) const = default;

private:
    std::string _assetId;
};

}  // namespace Engine
