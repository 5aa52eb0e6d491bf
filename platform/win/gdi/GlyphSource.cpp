/*
 * Finds a font file, opens it through FreeType at one pixel size, and turns characters into
 * coverage rasters, outlines and advances. The constructor does all the loading; a failure at any
 * step leaves the face null, and the other methods then answer empty glyphs, false or zero. A
 * turned baseline is set once as a transform on the face, so rasters, outlines and pen moves come
 * out already turned. Loading a character overwrites the face's single glyph slot, so each method
 * copies what it needs before it returns.
 */
#include "platform/win/gdi/GlyphSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <cmath>

#include "platform/win/modules/Module.h"

namespace hvn::win::gdi {

// Builds names such as DejaVuSans.ttf or DejaVuSansMono-BoldOblique.ttf and answers the first
// folder's copy that this process may read, so a font beside the program wins over the system's.
std::string FontFile(bool bold, bool italic, bool fixedPitch)
{
    std::string name = fixedPitch ? "DejaVuSansMono" : "DejaVuSans";
    if (bold || italic)
        name += std::string("-") + (bold ? "Bold" : "") + (italic ? "Oblique" : "");
    name += ".ttf";
    for (const std::string& folder : {hvn::win::ProgramFolder() + "/fonts/", std::string("/usr/share/fonts/truetype/dejavu/")}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}

// Opens the face only to read its proportions, with a FreeType library of its own that is closed
// again before returning. Without a font the cell height itself serves as the em.
int GlyphSource::EmForCell(int cellHeight, bool bold, bool italic, bool fixedPitch)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return cellHeight;
    int em = cellHeight;
    FT_Face face = nullptr;
    const std::string path = FontFile(bold, italic, fixedPitch);
    if (!path.empty() && !FT_New_Face(library, path.c_str(), 0, &face)) {
        const int units = face->ascender - face->descender;
        // Scales by em over cell, rounded to nearest. With 2048 units per em and 2384 from
        // ascender to descender, a cell of 16 gives (32768 + 1192) / 2384 = 14. The product is
        // taken in 64 bits so that large heights don't overflow.
        if (units > 0)
            em = int((int64_t(cellHeight) * face->units_per_EM + units / 2) / units);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return em > 0 ? em : 1;
}

GlyphSource::GlyphSource(int pixelHeight, bool bold, bool italic, bool fixedPitch, int escapement)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return;
    // Stored before the face is tried, so the destructor frees the library even when no face could
    // be opened.
    m_library = library;
    const std::string path = FontFile(bold, italic, fixedPitch);
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face))
        return;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight > 0 ? pixelHeight : 1))) {
        FT_Done_Face(face);
        return;
    }
    // Whole turns need no transform. FreeType takes the rotation in 16.16 fixed point, where 65536
    // is 1.0: an escapement of 900 gives xy = -65536 and yx = 65536, which turns a pen move to the
    // right into one straight up.
    if (escapement % 3600 != 0) {
        const double a = escapement * 3.14159265358979323846 / 1800.0;
        FT_Matrix m;
        m.xx = FT_Fixed(std::lround(std::cos(a) * 65536.0));
        m.xy = FT_Fixed(std::lround(-std::sin(a) * 65536.0));
        m.yx = FT_Fixed(std::lround(std::sin(a) * 65536.0));
        m.yy = FT_Fixed(std::lround(std::cos(a) * 65536.0));
        FT_Set_Transform(face, &m, nullptr);
    }
    m_face = face;
}

GlyphSource::~GlyphSource()
{
    // The face goes first: closing the library also destroys the faces opened from it.
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

Glyph GlyphSource::Render(char32_t c)
{
    Glyph g;
    auto face = static_cast<FT_Face>(m_face);
    if (!face)
        return g;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
        return g;
    const FT_Bitmap& b = face->glyph->bitmap;
    g.width = int(b.width);
    g.height = int(b.rows);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    // Advances in the slot are 26.6 fixed point; adding 32 before the shift rounds to the nearest
    // pixel. These two follow the transform.
    g.advanceX = int((face->glyph->advance.x + 32) >> 6);
    g.advanceY = int((face->glyph->advance.y + 32) >> 6);
    // The linear advance is 16.16 and ignores the transform, so it stays the distance along a
    // turned baseline. Advance() rounds the same field the same way, so the two agree.
    g.advance = int((face->glyph->linearHoriAdvance + 32768) >> 16);
    g.coverage.resize(size_t(g.width) * size_t(g.height));
    // The source rows lie pitch bytes apart, which need not equal the width; coverage is packed
    // without gaps.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = b.buffer[y * b.pitch + x];
    return g;
}

namespace {

// FreeType hands the outline in 26.6 fixed point; the walk keeps the last point to raise
// quadratics to cubics.
struct OutlineWalk {
    std::vector<OutlineStep>* steps;
    double lastX = 0, lastY = 0;
};

constexpr double kSixtyFourth = 1.0 / 64.0;

// The Walk functions are FreeType's outline callbacks. Returning 0 lets the walk go on, and each
// leaves its end point in lastX and lastY for the next segment.
int WalkMove(const FT_Vector* to, void* user)
{
    auto& w = *static_cast<OutlineWalk*>(user);
    w.lastX = to->x * kSixtyFourth, w.lastY = to->y * kSixtyFourth;
    w.steps->push_back({OutlineStep::Move, {w.lastX, 0, 0}, {w.lastY, 0, 0}});
    return 0;
}

int WalkLine(const FT_Vector* to, void* user)
{
    auto& w = *static_cast<OutlineWalk*>(user);
    w.lastX = to->x * kSixtyFourth, w.lastY = to->y * kSixtyFourth;
    w.steps->push_back({OutlineStep::Line, {w.lastX, 0, 0}, {w.lastY, 0, 0}});
    return 0;
}

int WalkCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& w = *static_cast<OutlineWalk*>(user);
    OutlineStep s{OutlineStep::Cubic,
                  {c1->x * kSixtyFourth, c2->x * kSixtyFourth, to->x * kSixtyFourth},
                  {c1->y * kSixtyFourth, c2->y * kSixtyFourth, to->y * kSixtyFourth}};
    w.lastX = s.x[2], w.lastY = s.y[2];
    w.steps->push_back(s);
    return 0;
}

// The cubic through the same points as the quadratic P0 Q P2: controls at two thirds of the
// way from each end towards Q.
int WalkConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& w = *static_cast<OutlineWalk*>(user);
    const double qx = control->x * kSixtyFourth, qy = control->y * kSixtyFourth;
    const double ex = to->x * kSixtyFourth, ey = to->y * kSixtyFourth;
    // On one axis, from 0 through control 3 to 6, the cubic's controls come out at 2 and 4. The
    // start point is read from the walk here, so it may be replaced only afterwards.
    OutlineStep s{OutlineStep::Cubic,
                  {w.lastX + (qx - w.lastX) * 2.0 / 3.0, ex + (qx - ex) * 2.0 / 3.0, ex},
                  {w.lastY + (qy - w.lastY) * 2.0 / 3.0, ey + (qy - ey) * 2.0 / 3.0, ey}};
    w.lastX = ex, w.lastY = ey;
    w.steps->push_back(s);
    return 0;
}

} // namespace

bool GlyphSource::Outline(char32_t c, std::vector<OutlineStep>& steps)
{
    steps.clear();
    auto face = static_cast<FT_Face>(m_face);
    if (!face)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // Zeroing the structure also clears its shift and delta fields, so the callbacks receive plain
    // 26.6 coordinates.
    FT_Outline_Funcs funcs{};
    funcs.move_to = WalkMove;
    funcs.line_to = WalkLine;
    funcs.conic_to = WalkConic;
    funcs.cubic_to = WalkCubic;
    OutlineWalk walk{&steps};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk)) {
        // Drops the contours gathered before the failure, so a false answer always comes with an
        // empty list.
        steps.clear();
        return false;
    }
    return true;
}

int GlyphSource::Advance(char32_t c)
{
    auto it = m_advances.find(c);
    if (it != m_advances.end())
        return it->second;
    auto face = static_cast<FT_Face>(m_face);
    int advance = 0;
    if (face && !FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_DEFAULT))
        advance = int((face->glyph->linearHoriAdvance + 32768) >> 16);
    // A failed load is remembered as 0 too and is not tried again for this source.
    m_advances.emplace(c, advance);
    return advance;
}

int GlyphSource::Ascent() const
{
    // Rounds 26.6 up to whole pixels so that no row is cut off: 705 is just over 11 pixels and
    // gives 12.
    return m_face ? int((static_cast<FT_Face>(m_face)->size->metrics.ascender + 63) >> 6) : 0;
}

int GlyphSource::MaxAdvance() const
{
    return m_face ? int((static_cast<FT_Face>(m_face)->size->metrics.max_advance + 63) >> 6) : 0;
}

int GlyphSource::Descent() const
{
    // FreeType's descender is negative below the baseline; it is negated before rounding up, so
    // the result is a positive distance.
    return m_face ? int((-static_cast<FT_Face>(m_face)->size->metrics.descender + 63) >> 6) : 0;
}

} // namespace hvn::win::gdi
