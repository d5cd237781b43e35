/*
 * Holds the settings of an off-screen picture and allocates its pixels on demand. Each setter
 * skips an equal value, throws if pixels exist, and only then stores. Create() sizes the image
 * from the stored width and height; Release() drops the pixels but keeps the settings, so a later
 * Create() starts from them.
 */
#include "render/RenderTexture.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

// A width or height of zero or less becomes 1, as in the setters.
RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : _width(std::max(1, width)), _height(std::max(1, height)), _depth(depth), _format(format) {}

void RenderTexture::RequireReleased(const char* what) const {
    if (_created)
        throw std::logic_error(std::string("RenderTexture '") + _name + "': cannot change " + what +
                               " while created; Release() it first");
}

void RenderTexture::SetWidth(int width) {
    if (width == _width) return;
    RequireReleased("the width");
    _width = std::max(1, width);
}

void RenderTexture::SetHeight(int height) {
    if (height == _height) return;
    RequireReleased("the height");
    _height = std::max(1, height);
}

void RenderTexture::SetSize(int width, int height) {
    // No half-changed size can result: while created, the first dimension that differs throws
    // before anything is stored.
    SetWidth(width);
    SetHeight(height);
}

void RenderTexture::SetDepth(int depth) {
    if (depth == _depth) return;
    RequireReleased("the depth");
    _depth = depth;
}

void RenderTexture::SetFormat(RenderTextureFormat format) {
    if (format == _format) return;
    RequireReleased("the format");
    _format = format;
}

void RenderTexture::SetDepthStencilFormat(DepthStencilFormat format) {
    if (format == _depthStencil) return;
    RequireReleased("the depth-stencil format");
    _depthStencil = format;
}

void RenderTexture::SetUseMipMap(bool use) {
    if (use == _useMipMap) return;
    RequireReleased("mipmapping");
    _useMipMap = use;
}

bool RenderTexture::Create() {
    // A repeated call stops here, so what was already drawn is kept.
    if (_created) return true;
    _image.Resize(_width, _height, Color::Clear());
    _created = true;
    return true;
}

void RenderTexture::Release() {
    _image.Release();
    _created = false;
}

}  // namespace Engine
