#pragma once
#include <string>

#include "core/Object.h"
#include "render/Image.h"

namespace Engine {

enum class RenderTextureFormat { ARGB32, ARGBHalf, R16G16B16A16_SFloat, Default = ARGB32 };
enum class DepthStencilFormat { None, D16_UNorm, D24_UNorm_S8_UInt, D32_SFloat };

// An off-screen picture a camera can render into and the UI can show. Pixels exist between Create()
// and Release(); size and format may change only while released (a camera creates it when it needs
// it). Handle<RenderTexture> tells holders when it is gone. Whatever the format asked for, pixels are
// kept as 8-bit premultiplied RGBA.
class RenderTexture : public Object {
public:
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Depth() const { return _depth; }
    RenderTextureFormat Format() const { return _format; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Throw std::logic_error while created, like the graphics APIs this stands for.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    void SetDepth(int depth);
    void SetFormat(RenderTextureFormat format);
    // Recorded for code that asks for them; drawing here needs neither.
    DepthStencilFormat GetDepthStencilFormat() const { return _depthStencil; }
    void SetDepthStencilFormat(DepthStencilFormat format);
    bool UseMipMap() const { return _useMipMap; }
    void SetUseMipMap(bool use);

    // Allocates transparent pixels; true when created (also when it already was).
    bool Create();
    void Release();
    bool IsCreated() const { return _created; }

    // Bumped whenever a camera finishes rendering into it (the UI can tell the picture changed).
    uint64_t Version() const { return _version; }
    void MarkRendered() { ++_version; }

    // Empty while released.
    Image& GetImage() { return _image; }
    const Image& GetImage() const { return _image; }
    // Straight colour; y counts from the top. Clear while released.
    Color ReadPixel(int x, int y) const { return _image.GetPixel(x, y); }

private:
    void RequireReleased(const char* what) const;

    int _width;
    int _height;
    int _depth;
    RenderTextureFormat _format;
    DepthStencilFormat _depthStencil = DepthStencilFormat::None;
    bool _useMipMap = false;
    std::string _name = "RenderTexture";
    Image _image;
    bool _created = false;
    uint64_t _version = 0;
};

}  // namespace Engine
