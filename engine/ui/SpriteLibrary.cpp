/*
 * Keeps a map from names to pictures and draws an entry either by calling its function or by
 * painting its image with the tint. Registering a name again replaces the earlier entry, its size
 * included.
 */
#include "ui/SpriteLibrary.h"

namespace Engine::UI {

SpriteLibrary& SpriteLibrary::Shared() { return Application::Current().GetService<SpriteLibrary>(); }

SpriteLibrary* SpriteLibrary::Find() {
    Application* app = Application::CurrentOrNull();
    return app ? &app->GetService<SpriteLibrary>() : nullptr;
}

void SpriteLibrary::Register(const std::string& name, DrawFn draw, Vector2 nativeSize) {
    _sprites[name] = Sprite{std::move(draw), nullptr, nativeSize};
}

void SpriteLibrary::Register(const std::string& name, std::shared_ptr<const Engine::Image> image) {
    // The size has to be read before the next line moves the pointer away. A null image still
    // registers, with a zero size.
    Vector2 size = image ? Vector2{static_cast<float>(image->Width()), static_cast<float>(image->Height())} : Vector2{};
    _sprites[name] = Sprite{nullptr, std::move(image), size};
}

void SpriteLibrary::Unregister(const std::string& name) { _sprites.erase(name); }

Vector2 SpriteLibrary::NativeSize(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? Vector2{} : it->second.size;
}

bool SpriteLibrary::Draw(const std::string& name, Canvas& canvas, RectF destination, Engine::Color tint) const {
    auto it = _sprites.find(name);
    if (it == _sprites.end()) return false;
    const Sprite& s = it->second;
    // An entry with neither a function nor an image paints nothing, yet the answer is still true
    // because the name is known.
    if (s.draw) {
        s.draw(canvas, destination, tint);
    } else if (s.image) {
        ImageDrawOptions options;
        options.tint = tint;
        canvas.DrawImage(*s.image, destination, options);
    }
    return true;
}

}  // namespace Engine::UI
