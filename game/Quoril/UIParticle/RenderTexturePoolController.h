#pragma once
#include <memory>
#include <random>
#include <vector>

namespace Engine {
class RenderTexture;
}

namespace Quoril::UIParticle {

// The textures the off-screen cameras draw into. Every texture ever made is kept (and owned)
// here; a free one holds no pixels, so the next user can give it any size.
class RenderTexturePoolController {
public:
    RenderTexturePoolController();
    ~RenderTexturePoolController();

    // A released texture of the given size: the first free one, else a new one.
    Engine::RenderTexture* GetRenderTexture(int width, int height);
    // Releases the texture's pixels and keeps it for the next request.
    void BackToPool(Engine::RenderTexture* texture);

    size_t FreeCount() const { return _renderTexturePool.size(); }
    size_t CreatedCount() const { return _allRenderTexture.size(); }

private:
    std::vector<Engine::RenderTexture*> _renderTexturePool;
    std::vector<std::unique_ptr<Engine::RenderTexture>> _allRenderTexture;
    std::minstd_rand _names;
};

}  // namespace Quoril::UIParticle
