#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Application.h"
#include "render/Canvas.h"
#include "render/Image.h"

namespace Engine::UI {

// Named pictures for background-image and Image elements. The game draws its art from shapes, so a
// sprite is usually a drawing function; a pixel image works too. One per application: what a run
// registers ends with it.
class SpriteLibrary : public Service {
public:
    using DrawFn = std::function<void(Canvas& canvas, RectF destination, Engine::Color tint)>;

    explicit SpriteLibrary(Application&) {}
    // The current application's (made on first use).
    static SpriteLibrary& Shared();
    // The same, or null without an application.
    static SpriteLibrary* Find();

    void Register(const std::string& name, DrawFn draw, Vector2 nativeSize = {});
    void Register(const std::string& name, std::shared_ptr<const Engine::Image> image);
    void Unregister(const std::string& name);
    bool Has(const std::string& name) const { return _sprites.count(name) != 0; }
    // The size the sprite was made for (zero: none, it fills whatever it is given).
    Vector2 NativeSize(const std::string& name) const;
    // False (nothing drawn) for an unknown name.
    bool Draw(const std::string& name, Canvas& canvas, RectF destination, Engine::Color tint) const;
    void Clear() { _sprites.clear(); }

private:
    struct Sprite {
        DrawFn draw;
        std::shared_ptr<const Engine::Image> image;
        Vector2 size;
    };
    std::unordered_map<std::string, Sprite> _sprites;
};

}  // namespace Engine::UI
