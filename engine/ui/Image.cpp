/*
 * Stores what to draw and requests a repaint on every set, even of an equal value; setting a
 * sprite or texture leaves the other in place.
 */
#include "ui/Image.h"

namespace Engine::UI {

Image::Image() { SetTypeName("Image"); }

void Image::SetSprite(const std::string& name) {
    _sprite = name;
    MarkDirtyRepaint();
}

void Image::SetTexture(RenderTexture* texture) {
    _texture = Handle<RenderTexture>(texture);
    MarkDirtyRepaint();
}

void Image::SetTint(Engine::Color tint) {
    _tint = tint;
    MarkDirtyRepaint();
}

}  // namespace Engine::UI
