#pragma once
// A small shaded picture of an STL file, drawn straight from the file (no mesh is built)
// and kept in a bitmap file beside it, so that the next request only loads the bitmap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvanCore {
class ViewPoint;
}

// A 24-bit picture, rows top down, three bytes per pixel in blue, green, red order.
class PreviewDib {
public:
    // False (and empty) for sizes that are not positive or too large for one bitmap.
    bool Create(int32_t width, int32_t height);
    void Clear();
    bool IsEmpty() const { return m_pixels.empty(); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // 0x00BBGGRR; 0 outside the picture.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t colour);
    void Fill(uint32_t colour);

    // An uncompressed 24-bit BMP file, rows bottom up and padded to four bytes.
    bool Save(const std::wstring& path) const;
    // Only the form Save writes (24 bits, no compression, positive or negative height);
    // anything else, or a file shorter than its header says, fails and leaves the picture.
    bool Load(const std::wstring& path);

private:
    int32_t m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
};

// One facet as the file gives it: its normal, used for all three corners, and the corners.
struct PreviewFacet {
    float normal[3];
    float corners[9];
};

// The off-screen renderer the preview draws with: bound to a surface of the picture's size,
// given a background and a material colour and a view point, fed facets in batches, then
// its picture is copied out.
class IPreviewRenderer {
public:
    virtual ~IPreviewRenderer() = default;
    // False when no surface of that size can be made.
    virtual bool Begin(int32_t width, int32_t height) = 0;
    virtual void SetBackground(uint32_t colour) = 0;
    virtual void SetMaterial(float red, float green, float blue) = 0;
    virtual void SetViewPoint(const CorvanCore::ViewPoint& viewPoint) = 0;
    virtual void DrawFacets(const PreviewFacet* facets, size_t count) = 0;
    // Ends the scene and copies the picture; false when the copy fails.
    virtual bool End(PreviewDib& out) = 0;
};

// The software renderer: orthographic, depth-buffered, flat shading from the facet normal.
std::unique_ptr<IPreviewRenderer> CreateSoftwarePreviewRenderer();

// Which renderer the previews use; null restores the software renderer. For tests.
void SetPreviewRendererFactory(std::function<std::unique_ptr<IPreviewRenderer>()> factory);

// The background as four floats (red, green, blue, alpha 0..1).
struct PreviewBackground {
    float red = 1, green = 1, blue = 1, alpha = 1;
};

// Draws the file into the bitmap at width x height pixels. False when the file cannot be
// opened, is no STL file (ASCII by its words, binary by its size), or drawing fails.
bool RenderStlPreview(int32_t width, int32_t height, PreviewDib& bitmap, const std::wstring& stlPath,
                      const PreviewBackground& background);

// The cached picture when the cache file is strictly newer than the STL file, else a fresh
// drawing stored in the cache. True when the bitmap holds a picture from the cache or one
// that was drawn and stored; false when drawing or storing failed (after a failed store the
// bitmap still holds the picture).
bool RenderStlPreviewCached(const std::wstring& stlPath, PreviewDib& bitmap, const std::wstring& cachePath,
                            int32_t width, int32_t height, const PreviewBackground& background);

// The cache path callers use: the STL path with its extension replaced by ".mmp".
std::wstring StlPreviewCachePath(const std::wstring& stlPath);
