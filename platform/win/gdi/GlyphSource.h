#pragma once
// Glyphs of the shipped font family through FreeType: every face is DejaVu Sans (bold,
// oblique), fixed pitch DejaVu Sans Mono. The files are looked for in "fonts" beside the
// program, then in the system's DejaVu folder.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace hvn::win::gdi {

struct Glyph {
    int width = 0, height = 0; // coverage raster
    int left = 0, top = 0;     // pen position to the raster's left edge and top row (up)
    int advance = 0;           // pixels along the baseline
    int advanceX = 0, advanceY = 0; // the pen's move, y up (turned with the baseline)
    std::vector<uint8_t> coverage;
};

// A glyph's outline in pixels, y up, from the pen position: closed contours of lines and
// cubic Béziers (the font's quadratic arcs raised to the cubics that trace them exactly).
struct OutlineStep {
    enum Kind : uint8_t { Move, Line, Cubic } kind;
    double x[3], y[3]; // the end point last; a cubic's two control points first
};

// The path of the face's file, empty when none is found.
std::string FontFile(bool bold, bool italic, bool fixedPitch);

// Threads: each source owns its FreeType library and face, which FreeType lets different
// threads use side by side; one source must not be used by two threads at once. Sources of
// the logical fonts' faces are reached only under the GDI lock (GdiText.cpp); the others
// live inside one call.
class GlyphSource {
public:
    // pixelHeight: the em height in pixels; escapement turns the baseline (tenths of a
    // degree, counter-clockwise).
    explicit GlyphSource(int pixelHeight, bool bold = false, bool italic = false, bool fixedPitch = false,
                         int escapement = 0);
    // The em height in pixels for a cell height (ascent + descent).
    static int EmForCell(int cellHeight, bool bold, bool italic, bool fixedPitch);
    ~GlyphSource();
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;
    bool Valid() const { return m_face != nullptr; }
    // Anti-aliased coverage of one character; an empty glyph when the font lacks it.
    Glyph Render(char32_t c);
    // The unhinted outline of one character (turned with the baseline); false when the font
    // lacks it or it cannot be loaded. Each contour starts with a Move and ends on its start.
    bool Outline(char32_t c, std::vector<OutlineStep>& steps);
    // The advance along the baseline in pixels, remembered per character.
    int Advance(char32_t c);
    int Ascent() const;
    int Descent() const;
    int MaxAdvance() const;

private:
    std::unordered_map<char32_t, int> m_advances;
    void* m_library = nullptr;
    void* m_face = nullptr;
};

} // namespace hvn::win::gdi
