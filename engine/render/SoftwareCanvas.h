#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "render/Canvas.h"
#include "render/Image.h"

namespace Engine {

class TextCache;

// The Canvas implementation: rasterises into an Image with coverage anti-aliasing (a signed distance
// per pixel, skipping whole blocks that are clearly inside or outside). Both the window and the
// off-screen renderer draw through it, so they give the same pixels.
class SoftwareCanvas : public Canvas {
public:
    // The image must outlive the canvas; its size is read at each call. text (which must outlive
    // the canvas too): null keeps a cache of the canvas's own, made at its first text.
    explicit SoftwareCanvas(Image& target, TextCache* text = nullptr);
    ~SoftwareCanvas() override;
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // From BeginBatch, draws are recorded; Flush runs them band by band (each band of rows stays in
    // cache while everything touching it is drawn; bands run on worker threads) and ends the batch.
    // The pixels are the same as drawing at once; until the flush they are not written yet. Images
    // and text drawn in a batch must stay unchanged until then.
    void BeginBatch();
    void Flush();
    bool Batching() const { return _batch != nullptr; }
    // Extra threads for flushing (0: none; kDefaultWorkerThreads: up to 3, or CLAWDROP_RENDER_THREADS).
    // The flush is a fork-join of its own beside the job service: it returns only once every band
    // is drawn, so it is called from the frame thread only, one flush at a time. A count set while
    // an application runs holds until that application ends; without one, until set again.
    static constexpr int kDefaultWorkerThreads = -1;
    static void SetWorkerThreads(int count);
    // The extra threads the next flush uses.
    static int WorkerThreads();

    // Small shapes are placed to a sixteenth of a pixel, and one drawn again with nothing changed
    // that decides its pixels is blended from a tile this canvas keeps. Bytes bounds the tiles'
    // memory; a shape without a tile is drawn afresh, to the same pixels.
    static constexpr size_t kDefaultShapeCacheBytes = size_t(16) << 20;
    void SetShapeCacheBytes(size_t bytes);

    // Points the canvas at another image and resets clip, opacity and transform.
    void Retarget(Image& target);
    // Draws and measures text with another cache from now on (null: one of the canvas's own).
    void SetTextCache(TextCache* text);
    // Drops any unbalanced state (after a faulty draw callback).
    void ResetState();
    Image& Target() { return *_target; }

    int Width() const override { return _target->Width(); }
    int Height() const override { return _target->Height(); }
    void Clear(Color color) override;
    void PushClip(RectF rect) override;
    void PopClip() override;
    RectF ClipRect() const override;
    void PushOpacity(float opacity) override;
    void PopOpacity() override;
    float Opacity() const override { return _opacity.back(); }
    void PushTransform(const Transform2D& transform) override;
    void PopTransform() override;
    const Transform2D& CurrentTransform() const override { return _transform.back(); }
    void DrawShape(const Shape& shape, const Paint& paint) override;
    void DrawText(const std::string& utf8, Vector2 position, const TextStyle& style) override;
    Vector2 MeasureText(const std::string& utf8, const TextStyle& style) override;
    FontMetrics GetFontMetrics(float size, bool bold) override;
    void DrawImage(const Image& image, RectF destination, const ImageDrawOptions& options = {}) override;

    struct IntRect {
        int x0, y0, x1, y1;  // half-open
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };

private:
    struct Batch;
    struct ShapeCache;
    IntRect FullRect() const { return {0, 0, Width(), Height()}; }
    template <class J>
    void Submit(const IntRect& area, const J& job);

    Image* _target;
    TextCache& Text();

    TextCache* _text;
    std::unique_ptr<TextCache> _ownText;
    TextCache* _pinned = nullptr;  // the cache the open batch holds lines of
    std::vector<IntRect> _clip;
    std::vector<float> _opacity;
    std::vector<Transform2D> _transform;
    std::unique_ptr<Batch> _batch;
    std::unique_ptr<Batch> _spare;  // keeps the vectors' capacity between frames
    std::unique_ptr<ShapeCache> _shapes;
};

}  // namespace Engine
