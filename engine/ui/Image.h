#pragma once
#include <string>

#include "render/RenderTexture.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

// A picture fitted into the content box (aspect kept): a sprite by name or a render texture.
class Image : public VisualElement {
public:
    Image();
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(const std::string& name);
    RenderTexture* Texture() const { return _texture.Get(); }
    void SetTexture(RenderTexture* texture);
    Engine::Color Tint() const { return _tint; }
    void SetTint(Engine::Color tint);

private:
    std::string _sprite;
    Handle<RenderTexture> _texture;
    Engine::Color _tint = Engine::Color::White();
};

}  // namespace Engine::UI
