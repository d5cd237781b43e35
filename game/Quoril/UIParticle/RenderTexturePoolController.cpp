#include "Quoril/UIParticle/RenderTexturePoolController.h"

#include <random>
#include <string>

#include "render/RenderTexture.h"

namespace Quoril::UIParticle {

// Names only tell textures apart in a debugger; they take nothing from the game's random source.
RenderTexturePoolController::RenderTexturePoolController() : _names(std::random_device{}()) {}
RenderTexturePoolController::~RenderTexturePoolController() = default;

Engine::RenderTexture* RenderTexturePoolController::GetRenderTexture(int width, int height) {
    Engine::RenderTexture* texture = nullptr;
    if (!_renderTexturePool.empty()) {
        texture = _renderTexturePool.front();
        _renderTexturePool.erase(_renderTexturePool.begin());
    } else {
        auto made = std::make_unique<Engine::RenderTexture>(256, 256, 32);
        made->SetName("RenderTexture" + std::to_string(std::uniform_int_distribution<int>(0, 99)(_names)));
        texture = made.get();
        _allRenderTexture.push_back(std::move(made));
    }
    // Sizes and formats change only while a texture holds no pixels.
    texture->Release();
    texture->SetSize(width, height);
    texture->SetFormat(Engine::RenderTextureFormat::R16G16B16A16_SFloat);
    texture->SetDepthStencilFormat(Engine::DepthStencilFormat::D24_UNorm_S8_UInt);
    texture->SetUseMipMap(false);
    return texture;
}

void RenderTexturePoolController::BackToPool(Engine::RenderTexture* texture) {
    if (!texture) return;
    _renderTexturePool.push_back(texture);
    texture->Release();
}

}  // namespace Quoril::UIParticle
