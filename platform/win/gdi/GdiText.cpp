// Fonts, text output and DrawTextW.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/gdi/GlyphSource.h"

namespace hvn::win::gdi {

// The resolved face of a logical font: metrics and a glyph cache. Shared by every thread that
// selects the font, so it is only touched under G().lock, as its glyph source must be.
struct FontFace {
    // When set, glyphs are plain boxes worked out from em alone and source stays null.
    bool fixedMetrics = false;
    int em = 12;
    int ascent = 0, descent = 0;
    int aveWidth = 0, maxWidth = 0;
    // Tenths of a degree, counterclockwise, with the sign of lfEscapement kept; 0 is level text.
    int escapement = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false, fixedPitch = false;
    std::unique_ptr<GlyphSource> source;
    // Keyed by character alone, so it belongs to the current source. A std::map keeps its nodes in
    // place on insertion, so a reference from Get survives later Get calls and dies only with a
    // clear or with the face.
    std::map<char32_t, Glyph> cache;

    int Height() const { return ascent + descent; }

    // Renders a glyph on its first request and answers the stored one afterwards. With neither
    // fixed metrics nor a source, the cached result is a default Glyph.
    const Glyph& Get(char32_t c)
    {
        auto it = cache.find(c);
        if (it != cache.end())
            return it->second;
        Glyph g;
        if (fixedMetrics) {
            // For an em of 16 the cell is 8 wide with ascent 13 and descent 3. The box is then 6
            // by 14 with left 1 and top 12, which leaves a one-pixel margin on each side of the
            // cell.
            const int w = std::max(1, em / 2);
            g.advance = g.advanceX = w;
            // Control characters, the space and the no-break space advance the pen but stay blank.
            // The size tests keep width and height above zero, so a tiny font has advances and no
            // boxes.
            if (c > 0x20 && c != 0xA0 && w > 2 && em > 2) {
                g.width = w - 2;
                g.height = em - 2;
                g.left = 1;
                g.top = ascent - 1;
                g.coverage.assign(size_t(g.width) * size_t(g.height), 255);
            }
        } else if (source) {
            g = source->Render(c);
        }
        return cache.emplace(c, std::move(g)).first->second;
    }

    // The same linear advance a rendered glyph carries, without rasterising it: paths and
    // measurements of very large fonts never need the coverage.
    int Advance(char32_t c)
    {
        if (fixedMetrics || !source)
            return Get(c).advance;
        // A glyph already rendered answers for itself; otherwise the source is asked and nothing
        // is added to the cache, so measuring alone does not grow it.
        const auto it = cache.find(c);
        return it != cache.end() ? it->second.advance : source->Advance(c);
    }
};

} // namespace hvn::win::gdi

using namespace hvn::win::gdi;

namespace {

constexpr wchar_t kFixedMetricsFace[] = L"Corvan Fixed Metrics";

// Compares a face name without regard to case, over its whole length.
bool FaceIs(const LOGFONTW& f, const wchar_t* name)
{
    const size_t n = std::wcslen(name);
    // The bound of 32 keeps the scan inside lfFaceName even without a terminator; such a name
    // counts as 32 long and can't equal a shorter one.
    if (wcsnlen(f.lfFaceName, 32) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(wint_t(f.lfFaceName[i])) != std::towlower(wint_t(name[i])))
            return false;
    return true;
}

// Decides pitch from the flags first and from a list of known names second, so a caller that names
// "Consolas" but leaves the flags at zero still gets a fixed-pitch face.
bool FixedPitch(const LOGFONTW& f)
{
    static const wchar_t* fixedFaces[] = {L"Courier", L"Courier New", L"Consolas", L"Lucida Console", L"Terminal",
                                          L"Fixedsys", L"DejaVu Sans Mono"};
    // The low two bits hold the pitch and the high four the family; either one is enough.
    if ((f.lfPitchAndFamily & 3) == FIXED_PITCH || (f.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return true;
    for (const wchar_t* face : fixedFaces)
        if (FaceIs(f, face))
            return true;
    return false;
}

// Resolves a font's face on first use and keeps it in the font, so later changes to font.log would
// have no effect. Of the logical font it reads height, weight, style flags, escapement, pitch and
// name; lfWidth and lfOrientation play no part. The name only decides between fixed metrics, fixed
// pitch and variable pitch.
FontFace& FaceOf(Font& font)
{
    if (font.face)
        return *font.face;
    auto face = std::make_shared<FontFace>();
    const LOGFONTW& f = font.log;
    // There are just two weights: 600 and above is bold, 500 is regular.
    face->bold = f.lfWeight >= FW_SEMIBOLD;
    face->italic = f.lfItalic != 0;
    face->underline = f.lfUnderline != 0;
    face->strikeOut = f.lfStrikeOut != 0;
    // Whole turns are dropped: 4500 becomes 900, while -900 stays -900, which the sine and cosine
    // later handle equally well.
    face->escapement = int(f.lfEscapement % 3600);
    face->fixedMetrics = FaceIs(f, kFixedMetricsFace);
    face->fixedPitch = face->fixedMetrics || FixedPitch(f);
    // Height 0 asks for a default, taken here as an em of 12.
    const LONG height = f.lfHeight == 0 ? -12 : f.lfHeight;
    if (face->fixedMetrics) {
        // Fixed metrics ignore the sign, so 16 and -16 give the same em. Widening to 64 bits first
        // keeps the most negative LONG from overflowing when its sign is dropped.
        face->em = int(std::min<int64_t>(std::llabs(int64_t(height)), 4096));
        // Four fifths of the em, rounded to nearest: an em of 12 gives 10, one of 16 gives 13.
        // Descent is the remainder, so the two add up to the em exactly.
        face->ascent = (face->em * 4 + 2) / 5;
        face->descent = face->em - face->ascent;
        face->aveWidth = face->maxWidth = std::max(1, face->em / 2);
    } else {
        // A negative height is the em itself; a positive one is the height of the whole cell, for
        // which EmForCell finds the em. Both are capped at 4096, which bounds the size of a
        // rendered glyph.
        const int em = height < 0 ? int(std::min<int64_t>(-int64_t(height), 4096))
                                  : GlyphSource::EmForCell(int(std::min<LONG>(height, 4096)), face->bold, face->italic,
                                                           face->fixedPitch);
        face->em = std::max(em, 1);
        // The upright source has to exist before the metrics below, since Advance goes through it.
        face->source = std::make_unique<GlyphSource>(face->em, face->bold, face->italic, face->fixedPitch);
        face->ascent = face->source->Ascent();
        face->descent = face->source->Descent();
        face->aveWidth = std::max(1, face->Advance(U'x'));
        face->maxWidth = std::max(face->aveWidth, face->source->MaxAdvance());
        if (face->escapement) {
            // Glyphs turned with the baseline; metrics stay those of the upright face.
            face->source = std::make_unique<GlyphSource>(face->em, face->bold, face->italic, face->fixedPitch,
                                                         face->escapement);
            // Get doesn't know which source a cached glyph came from, so an upright one left here
            // would be drawn inside a turned run.
            face->cache.clear();
        }
    }
    // Stored only once complete: if building the face throws, the font stays unresolved and the
    // next use starts again.
    font.face = face;
    return *face;
}

// Upright advance of a run (the turned glyphs' own advances are along the baseline).
int Width(FontFace& face, std::wstring_view text)
{
    // Each wchar_t counts as one character and advances are simply added, with no kerning, which
    // is also how DrawRun and PathRun move their pen.
    int w = 0;
    for (wchar_t c : text)
        w += face.Advance(char32_t(c));
    return w;
}

// Blends coverage in the text colour into the raster at device position (x, y).
void Blend(Context& c, int x, int y, uint8_t coverage, COLORREF colour)
{
    // Visibility is tested for each pixel, so callers may pass positions outside the clip.
    if (!coverage || !Visible(c, x, y))
        return;
    Raster& r = *c.raster;
    // At 8 bits a pixel or fewer nothing is mixed: coverage of 128 or more takes the full text
    // colour, 127 leaves the pixel alone.
    if (r.bpp <= 8) {
        if (coverage >= 128)
            r.Put(x, y, colour);
        return;
    }
    const COLORREF d = r.Get(x, y);
    auto mix = [coverage](unsigned dv, unsigned tv) {
        // Adding 127 rounds to nearest. Background 200, text 0 and coverage 64 give (200 * 191 +
        // 127) / 255 = 150; full coverage gives the text value exactly.
        return uint8_t((dv * (255u - coverage) + tv * coverage + 127u) / 255u);
    };
    r.Put(x, y, RGB(mix(GetRValue(d), GetRValue(colour)), mix(GetGValue(d), GetGValue(colour)),
                    mix(GetBValue(d), GetBValue(colour))));
}

// Draws a run with its baseline origin at device (ox, oy); answers the upright advance.
int DrawRun(Context& c, FontFace& face, int ox, int oy, std::wstring_view text, const INT* dx = nullptr)
{
    // Tenths of a degree to radians: 900 becomes a quarter turn.
    const double angle = face.escapement * 3.14159265358979323846 / 1800.0;
    // Device y grows downwards, hence the minus sign: at 900 the axis is (0, -1) and the text
    // climbs.
    const double ux = std::cos(angle), uy = -std::sin(angle); // along the baseline, device axes
    double pen = 0;
    int advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = face.Get(char32_t(text[i]));
        // Each position is rounded from the pen's running total, so on a slanted baseline the
        // rounding errors don't add up along the run.
        const int px = ox + int(std::lround(pen * ux)), py = oy + int(std::lround(pen * uy));
        // Only the glyph's rows and columns over the raster.
        const int gx = px + g.left, gy = py - g.top;
        // With gy = -3 and a height of 10 the rows start at 3. A glyph wholly off the raster gives
        // an empty range and no work.
        const int yFrom = std::max(0, -gy), yTo = std::min(g.height, c.raster->height - gy);
        const int xFrom = std::max(0, -gx), xTo = std::min(g.width, c.raster->width - gx);
        for (int yy = yFrom; yy < yTo; ++yy)
            for (int xx = xFrom; xx < xTo; ++xx)
                Blend(c, gx + xx, gy + yy, g.coverage[size_t(yy) * size_t(g.width) + size_t(xx)], c.textColour);
        // The pen moves even when nothing of the glyph was on the raster, so the rest of the run
        // keeps its place.
        const int step = dx ? dx[i] : g.advance;
        pen += step;
        advance += step;
    }
    // The lines are level pixel rows, so turned text goes without them.
    if ((face.underline || face.strikeOut) && !face.escapement) {
        // The colour is converted once for the whole line instead of once a pixel.
        const uint32_t raw = c.raster->RawOf(c.textColour);
        auto line = [&](int y) {
            for (int x = ox; x < ox + advance; ++x)
                if (Visible(c, x, y))
                    c.raster->SetRaw(x, y, raw);
        };
        // Half the descent below the baseline but at least one row, so the line doesn't touch the
        // baseline: a descent of 6 gives 3, one of 1 gives 1.
        if (face.underline)
            line(oy + std::max(1, face.descent / 2));
        // A third of the ascent above the baseline: 4 rows for an ascent of 13.
        if (face.strikeOut)
            line(oy - face.ascent / 3);
    }
    return advance;
}

// Adds the glyph outlines of a run with its baseline origin at device (ox, oy) to the open
// path, one closed figure a contour; answers the upright advance.
int PathRun(Context& c, FontFace& face, int ox, int oy, std::wstring_view text, const INT* dx)
{
    const double angle = face.escapement * 3.14159265358979323846 / 1800.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);
    std::vector<OutlineStep> steps;
    double pen = 0;
    int advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t ch = char32_t(text[i]);
        // Kept unrounded, so that each outline point is rounded just once, in at().
        const double px = ox + pen * ux, py = oy + pen * uy;
        // Outline y grows upwards from the baseline and device y downwards, hence the subtraction.
        auto at = [&](double x, double y) { return POINT{LONG(std::lround(px + x)), LONG(std::lround(py - y))}; };
        // The vector is shared by all characters of the run. Without the clear, a blank
        // fixed-metrics character would add the previous character's box again.
        steps.clear();
        if (face.fixedMetrics) {
            const Glyph& g = face.Get(ch);
            if (g.width > 0 && g.height > 0) {
                // The same box Get fills with coverage, as corners around the baseline: for an em
                // of 16, left 1, top 12, right 7 and bottom -2.
                const double l = g.left, t = g.top, r = l + g.width, b = t - g.height;
                steps = {{OutlineStep::Move, {l, 0, 0}, {t, 0, 0}},
                         {OutlineStep::Line, {r, 0, 0}, {t, 0, 0}},
                         {OutlineStep::Line, {r, 0, 0}, {b, 0, 0}},
                         {OutlineStep::Line, {l, 0, 0}, {b, 0, 0}},
                         {OutlineStep::Line, {l, 0, 0}, {t, 0, 0}}};
            }
        } else if (face.source) {
            face.source->Outline(ch, steps);
        }
        POINT start{};
        for (size_t k = 0; k < steps.size(); ++k) {
            const OutlineStep& s = steps[k];
            // A cubic carries two control points before its end point, so its end is at index 2; a
            // move or a line has its only point at index 0.
            const POINT end = at(s.x[s.kind == OutlineStep::Cubic ? 2 : 0], s.y[s.kind == OutlineStep::Cubic ? 2 : 0]);
            // A contour has no end mark of its own: it ends where the next step is a move or where
            // the steps run out.
            const bool last = k + 1 == steps.size() || steps[k + 1].kind == OutlineStep::Move;
            if (s.kind == OutlineStep::Move) {
                PathCloseFigure(c);
                PathMoveTo(c, end);
                // Remembered after rounding, so the closing-line test below compares device points
                // and also catches ends that differ by less than a pixel.
                start = end;
            } else if (s.kind == OutlineStep::Line) {
                // The line back to the start is the figure's closing, not a point of its own.
                if (!(last && end.x == start.x && end.y == start.y))
                    PathLineTo(c, end);
            } else {
                PathBezierTo(c, at(s.x[0], s.y[0]), at(s.x[1], s.y[1]), end);
            }
            if (last)
                PathCloseFigure(c);
        }
        // Advance rather than Get, so a path from a very large font doesn't rasterise its glyphs.
        const int step = dx ? dx[i] : face.Advance(ch);
        pen += step;
        advance += step;
    }
    return advance;
}

Font& CurrentFont(Context& c)
{
    return *c.font;
}

void Draw(Context& c, FontFace& face, int ox, int oy, UINT options, const RECT* rect, std::wstring_view text,
          const INT* dx, int width);

// Text output at a logical reference point with the context's alignment; into the path
// while one is open.
BOOL Output(Context& c, int x, int y, UINT options, const RECT* rect, std::wstring_view text, const INT* dx)
{
    FontFace& face = FaceOf(CurrentFont(c));
    c.raster->Flush();
    // With TA_UPDATECP the x and y arguments are ignored and the current position is the
    // reference.
    POINT ref = (c.textAlign & TA_UPDATECP) ? ToDevice(c, c.position) : ToDevice(c, POINT{x, y});
    int width = 0;
    // The width must come from the same steps the run will take, or right and centre alignment
    // would miss the reference point.
    if (dx)
        for (size_t i = 0; i < text.size(); ++i)
            width += dx[i];
    else
        width = Width(face, text);
    const double angle = face.escapement * 3.14159265358979323846 / 1800.0;
    // (ux, uy) runs along the baseline and (nx, ny) across it towards the descent. Level text has
    // (1, 0) and (0, 1); at 900 they are (0, -1) and (1, 0).
    const double ux = std::cos(angle), uy = -std::sin(angle), nx = std::sin(angle), ny = std::cos(angle);
    // Offsets along the baseline and across it (towards the descent) of the baseline origin.
    double along = 0, across = face.ascent;
    // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole; testing
    // the bit alone would take centred text for right-aligned.
    switch (c.textAlign & TA_CENTER) {
    case TA_RIGHT: along = -width; break;
    case TA_CENTER: along = -width / 2.0; break;
    default: break;
    }
    switch (c.textAlign & TA_BASELINE) {
    case TA_BASELINE: across = 0; break;
    case TA_BOTTOM: across = -face.descent; break;
    default: break;
    }
    // For level text 40 wide with ascent 13, right and top aligned at (100, 50), along is -40 and
    // across is 13, so the origin becomes (60, 63).
    const int ox = ref.x + int(std::lround(along * ux + across * nx));
    const int oy = ref.y + int(std::lround(along * uy + across * ny));
    if (Recording(c)) {
        PathRun(c, face, ox, oy, text, dx);
    } else {
        // Recorded before drawing, with both the reference point and the baseline origin.
        Record(c, "TextOut", {ref, POINT{ox, oy}}, options, std::wstring(text));
        Draw(c, face, ox, oy, options, rect, text, dx, width);
    }
    if (c.textAlign & TA_UPDATECP) {
        const POINT moved{ref.x + int(std::lround(width * ux)), ref.y + int(std::lround(width * uy))};
        // The context keeps its position in logical units, so the moved device point is converted
        // back.
        c.position = ToLogical(c, moved);
    }
    return TRUE;
}

// The pixels of a text output: the opaque box or background, then the run.
void Draw(Context& c, FontFace& face, int ox, int oy, UINT options, const RECT* rect, std::wstring_view text,
          const INT* dx, int width)
{
    // ETO_CLIPPED narrows the context's clip for this one run. Both the flag and the rectangles
    // are needed to put it back.
    const bool saved = c.clipped;
    const std::vector<RECT> savedClip = c.clip;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const RECT r = ToDevice(c, *rect);
        // The box is filled before the clip is narrowed, so here it obeys only the clip the
        // context already had.
        if (options & ETO_OPAQUE)
            Fill(c, r, c.bkColour);
        if (options & ETO_CLIPPED)
            ClipWith(c, NormaliseRects({r}), RGN_AND);
    }
    // The background box is level, so turned text gets none, and ETO_OPAQUE takes its place when
    // given.
    if (c.bkMode == OPAQUE && !face.escapement && !(options & ETO_OPAQUE))
        Fill(c, RECT{ox, oy - face.ascent, ox + width, oy + face.descent}, c.bkColour);
    // Last, so that neither the box nor the background covers the glyphs.
    DrawRun(c, face, ox, oy, text, dx);
    c.clip = savedClip;
    c.clipped = saved;
}

// --- DrawTextW ---------------------------------------------------------------------

struct Line {
    std::wstring text;
    int underline = -1; // index of the character the prefix underlines
};

// Removes prefix marks: "&x" underlines x, "&&" is one '&'.
Line StripPrefix(const std::wstring& s, UINT format)
{
    Line line;
    if (format & DT_NOPREFIX) {
        line.text = s;
        return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // The mark is skipped and the character after it is kept whatever it is. "A&&B&C" becomes
        // "A&BC" with underline 3, the length of the text when C is reached.
        if (s[i] == L'&' && i + 1 < s.size()) {
            ++i;
            // The first marked character wins. DT_HIDEPREFIX still removes the marks but leaves
            // underline at -1.
            if (s[i] != L'&' && line.underline < 0 && !(format & DT_HIDEPREFIX))
                line.underline = int(line.text.size());
        } else if (s[i] == L'&') {
            // A lone '&' at the end has nothing to mark and is dropped.
            continue;
        }
        line.text += s[i];
    }
    return line;
}

// Replaces tabs by spaces before layout, so the later steps only measure and draw ordinary
// characters. A chars of 0 means 8.
std::wstring ExpandTabs(FontFace& face, const std::wstring& s, UINT format, int chars)
{
    if (!(format & DT_EXPANDTABS) || s.find(L'\t') == std::wstring::npos)
        return s;
    // Both stop and space are at least 1: the first is divided by and the second has to move x, or
    // the loop below would not end.
    const int stop = std::max(1, (chars ? chars : 8) * face.aveWidth);
    const int space = std::max(1, face.Advance(U' '));
    std::wstring out;
    int x = 0;
    for (wchar_t ch : s) {
        if (ch == L'\t') {
            // The next stop lies strictly beyond x, so a tab on a stop moves a whole column on.
            // With stops of 64, spaces of 8 and x at 10, seven spaces are added and x ends at 66.
            const int next = (x / stop + 1) * stop;
            // Spaces up to the stop (the last one may overshoot by less than a space).
            while (x < next) {
                out += L' ';
                x += space;
            }
        } else {
            out += ch;
            x += face.Advance(char32_t(ch));
        }
    }
    return out;
}

// Shortens text to fit width with "..." at the end, in the middle of a path, or after a
// whole word.
// Widths of every prefix of s: prefix[i] is the width of its first i characters.
std::vector<int64_t> Prefixes(FontFace& face, std::wstring_view s)
{
    // One entry more than there are characters: prefix[0] is 0 and prefix.back() the whole width.
    // The width of characters i up to j is prefix[j] - prefix[i]. The sums are 64-bit, so long
    // texts don't overflow.
    std::vector<int64_t> prefix(s.size() + 1, 0);
    for (size_t i = 0; i < s.size(); ++i)
        prefix[i + 1] = prefix[i] + face.Advance(char32_t(s[i]));
    return prefix;
}

// The longest prefix length k in [0, limit] with prefix[k] + extra <= width (0 if none).
size_t Fit(const std::vector<int64_t>& prefix, size_t limit, int64_t extra, int64_t width)
{
    // One past limit, so that limit itself can be the answer.
    const auto end = prefix.begin() + std::ptrdiff_t(limit) + 1;
    // Finds the first prefix that is too wide; the one before it is the answer. With widths 0, 8,
    // 16, 24, 32, an extra of 12 and a width of 30, the bound is 18, index 3 is the first above it
    // and 2 is returned.
    const auto it = std::upper_bound(prefix.begin(), end, width - extra);
    return it == prefix.begin() ? 0 : size_t(it - prefix.begin()) - 1;
}

// Shortens text to fit width with "..." at the end, in the middle of a path, or after a
// whole word. Widths are summed once, so long texts cost one pass.
std::wstring Ellipsis(FontFace& face, const std::wstring& s, int width, UINT format)
{
    const std::vector<int64_t> prefix = Prefixes(face, s);
    // Text that fits comes back unchanged, so a second pass over text already shortened to this
    // width does nothing.
    if (prefix.back() <= width)
        return s;
    const std::wstring dots = L"...";
    const int64_t dotsWidth = Width(face, dots);
    if (format & DT_PATH_ELLIPSIS) {
        // The last separator of either kind starts the tail, and the tail keeps it. A text without
        // one falls through to the word or end form.
        const size_t slash = s.find_last_of(L"\\/");
        if (slash != std::wstring::npos) {
            const std::wstring tail = s.substr(slash);
            const int64_t tailWidth = prefix.back() - prefix[slash];
            // The test on slash keeps slash - 1 from wrapping round when the separator is the
            // first character.
            if (slash > 0 && prefix[0] + dotsWidth + tailWidth <= width) {
                // With advances of 8 and a width of 120, "C:\dir\sub\file.txt" has a tail of 72
                // and dots of 24. That leaves 24 for three characters, giving "C:\...\file.txt".
                const size_t keep = Fit(prefix, slash - 1, dotsWidth + tailWidth, width);
                return s.substr(0, keep) + dots + tail;
            }
            // Even the last part does not fit: end ellipsis on it.
            return Ellipsis(face, dots + tail, width, DT_END_ELLIPSIS);
        }
    }
    if (format & DT_WORD_ELLIPSIS) {
        // The last space whose words before it fit with the dots.
        const size_t fit = Fit(prefix, s.size(), dotsWidth, width);
        // A space at index fit itself is allowed, as the text before it is exactly fit characters
        // long. With advances of 8 and a width of 88, "Open the file" has fit 8, its second space
        // is at 8 and the result is "Open the...".
        const size_t space = fit > 0 ? s.find_last_of(L' ', fit) : std::wstring::npos;
        if (space != std::wstring::npos && space <= fit)
            return s.substr(0, space) + dots;
    }
    // The limit leaves out the last character, so at least one gives way to the dots.
    const size_t keep = Fit(prefix, s.size() - 1, dotsWidth, width);
    // Dots wider than the width are still returned, so shortened text is never left empty.
    return keep > 0 || dotsWidth <= width ? s.substr(0, keep) + dots : dots;
}

// Splits at line ends and, with DT_WORDBREAK, at spaces so lines fit the width; a word
// wider than the line stays whole.
std::vector<std::wstring> Layout(FontFace& face, const std::wstring& text, int width, UINT format)
{
    std::vector<std::wstring> paragraphs;
    // Line ends are removed without a space in their place: "a\nb" becomes "ab".
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t ch : text)
            if (ch != L'\r' && ch != L'\n')
                one += ch;
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (size_t i = 0; i < text.size(); ++i) {
            // CR, LF and the pair CR LF each end one line: "a\r\n\nb" gives "a", an empty line and
            // "b".
            if (text[i] == L'\r' || text[i] == L'\n') {
                paragraphs.push_back(current);
                current.clear();
                if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                    ++i;
            } else {
                current += text[i];
            }
        }
        // Pushed even when empty, so a final line end adds an empty line and empty text still
        // counts as one line.
        paragraphs.push_back(current);
    }
    // Single-line text is not wrapped, even when DT_WORDBREAK is set too.
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return paragraphs;
    std::vector<std::wstring> lines;
    for (const std::wstring& p : paragraphs) {
        const std::vector<int64_t> prefix = Prefixes(face, p);
        size_t lineStart = 0, lineEnd = 0, i = 0;
        bool hasWord = false;
        // Spaces at the start of a paragraph are skipped and take no part in the widths.
        while (i < p.size() && p[i] == L' ')
            ++i;
        lineStart = i;
        while (i < p.size()) {
            size_t j = p.find(L' ', i);
            if (j == std::wstring::npos)
                j = p.size();
            // The line is measured from its first word to the end of this one, inner spaces
            // included. The first word is taken without a test, which is how an over-wide word
            // stays whole.
            if (!hasWord || prefix[j] - prefix[lineStart] <= width) {
                lineEnd = j;
                hasWord = true;
            } else {
                // Cut at the end of the last word that fitted, so the spaces at the break vanish.
                // With advances of 8 and a width of 56, "one two three" gives "one two" and
                // "three".
                lines.push_back(p.substr(lineStart, lineEnd - lineStart));
                lineStart = i;
                lineEnd = j;
            }
            i = j;
            while (i < p.size() && p[i] == L' ')
                ++i;
        }
        // The last line is still pending when the words run out. A paragraph that is empty or only
        // spaces gives an empty line and keeps its height.
        lines.push_back(hasWord ? p.substr(lineStart, lineEnd - lineStart) : std::wstring());
    }
    return lines;
}

} // namespace

extern "C" {

// Only stores the description: the face is resolved by FaceOf when the font is first used for
// measuring or drawing.
HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    auto f = std::make_unique<Font>();
    f->log = *font;
    // A caller may fill all 32 characters, so the last is forced to be the terminator.
    f->log.lfFaceName[31] = 0;
    // Goes through Object* first, so the handle carries the address of the base and not of the
    // derived Font.
    return reinterpret_cast<HFONT>(static_cast<Object*>(Register(std::move(f))));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const wchar_t* face)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    // These arguments are cut to a byte, so only their low eight bits count: 256 for italic would
    // mean not italic.
    f.lfItalic = BYTE(italic);
    f.lfUnderline = BYTE(underline);
    f.lfStrikeOut = BYTE(strikeOut);
    f.lfCharSet = BYTE(charSet);
    f.lfOutPrecision = BYTE(outPrecision);
    f.lfClipPrecision = BYTE(clipPrecision);
    f.lfQuality = BYTE(quality);
    f.lfPitchAndFamily = BYTE(pitchAndFamily);
    // A null face leaves the name empty. At most 31 characters are copied, so the last zero from
    // the initialisation stays as the terminator.
    if (face)
        std::wcsncpy(f.lfFaceName, face, 31);
    return CreateFontIndirectW(&f);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !metrics)
        return FALSE;
    FontFace& face = FaceOf(CurrentFont(*c));
    // Filled locally and copied out at the end. The figures come straight from the face and are
    // not converted to logical units.
    TEXTMETRICW m{};
    m.tmHeight = face.Height();
    m.tmAscent = face.ascent;
    m.tmDescent = face.descent;
    m.tmInternalLeading = std::max(0, face.Height() - face.em);
    m.tmExternalLeading = face.fixedMetrics ? 0 : std::max(0, face.em / 8);
    m.tmAveCharWidth = face.aveWidth;
    m.tmMaxCharWidth = face.maxWidth;
    // The face remembers only bold or not, so a font asked for at 600 reports 700 here.
    m.tmWeight = face.bold ? FW_BOLD : FW_NORMAL;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = L'?';
    m.tmBreakChar = L' ';
    m.tmItalic = face.italic;
    m.tmUnderlined = face.underline;
    m.tmStruckOut = face.strikeOut;
    // The low bit is set for variable pitch (a historical inversion).
    m.tmPitchAndFamily = BYTE((face.fixedPitch ? 0 : 1) | 0x06 | (face.fixedPitch ? FF_MODERN : FF_SWISS));
    m.tmCharSet = ANSI_CHARSET;
    *metrics = m;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int count, LPSIZE size)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // The count must be exact: unlike DrawTextW, a negative one is refused. Null text is accepted
    // only with a count of 0.
    if (!c || !size || count < 0 || (!text && count > 0))
        return FALSE;
    FontFace& face = FaceOf(CurrentFont(*c));
    size->cx = Width(face, std::wstring_view(text ? text : L"", size_t(count)));
    // The height is that of one line and is reported for empty text as well.
    size->cy = face.Height();
    return TRUE;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return GDI_ERROR;
    // The flags are stored as given and take effect when Output next reads them. The old value is
    // returned so that a caller can restore it.
    const UINT old = c->textAlign;
    c->textAlign = align;
    return old;
}

UINT GetTextAlign(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    return c ? c->textAlign : GDI_ERROR;
}

BOOL TextOutW(HDC dc, int x, int y, const wchar_t* text, int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || count < 0 || (!text && count > 0))
        return FALSE;
    // An empty run still goes through Output, so outside a path it is recorded like any other.
    return Output(*c, x, y, 0, nullptr, std::wstring_view(text ? text : L"", size_t(count)), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count, const INT* dx)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // The limit keeps the count within int. A count of 0 is valid: with ETO_OPAQUE it fills the
    // rectangle without drawing text.
    if (!c || (!text && count > 0) || count > 0x7FFFFFFFu)
        return FALSE;
    return Output(*c, x, y, options, rect, std::wstring_view(text ? text : L"", count), dx);
}

int DrawTextExW(HDC dc, wchar_t* text, int count, LPRECT rect, UINT format, void*)
{
    const UINT ellipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;
    // Text is written back only for single-line output with an ellipsis flag; otherwise
    // DT_MODIFYSTRING is dropped without effect.
    if ((format & DT_MODIFYSTRING) && (format & ellipses) && (format & DT_SINGLELINE) && text && rect) {
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        if (Context* c = ToContext(dc)) {
            const std::wstring all = count < 0 ? std::wstring(text) : std::wstring(text, size_t(count));
            const std::wstring shortened = Ellipsis(FaceOf(CurrentFont(*c)), all, rect->right - rect->left, format);
            if (shortened != all) {
                // The result can be longer than the input, as when "ab" becomes "...", so the copy
                // is capped. The buffer has to hold n characters and the terminator after them.
                const size_t n = std::min(shortened.size(), all.size() + 4);
                std::copy_n(shortened.data(), n, text);
                text[n] = 0;
                // The old count no longer matches, but the text now ends in a zero, so DrawTextW
                // is told to read up to it.
                count = -1;
            }
        }
    }
    return DrawTextW(dc, text, count, rect, format & ~UINT(DT_MODIFYSTRING));
}

int DrawTextW(HDC dc, const wchar_t* text, int count, LPRECT rect, UINT format)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // Null text passes only with a count of exactly 0; -1 would mean reading up to a terminator.
    if (!c || !rect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With DT_TABSTOP the second byte is the tab width in characters, not flags.
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        // A tab width of 4 sets the very bit DT_CALCRECT uses, so the byte has to be cleared
        // before any other flag is tested.
        tabChars = int((format >> 8) & 0xFF);
        format &= ~UINT(0xFF00);
    }
    const std::wstring all = !text ? std::wstring() : count < 0 ? std::wstring(text) : std::wstring(text, size_t(count));
    FontFace& face = FaceOf(CurrentFont(*c));
    const int width = rect->right - rect->left;
    const int lineHeight = face.Height() + ((format & DT_EXTERNALLEADING) ? std::max(0, face.em / 8) : 0);

    // Prefixes go before layout; the underline follows its character through the lines.
    const Line stripped = StripPrefix(all, format);
    std::vector<std::wstring> lines = Layout(face, ExpandTabs(face, stripped.text, format, tabChars), width, format);
    // Runs on each laid-out line by itself, so in wrapped text every line that is still too wide
    // gets its own dots.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (std::wstring& l : lines)
            l = Ellipsis(face, l, width, format);
    int widest = 0;
    for (const std::wstring& l : lines)
        widest = std::max(widest, Width(face, l));
    // Layout returns at least one line, so even empty text has the height of one.
    const int height = lineHeight * int(lines.size());

    // Measuring returns before the clip, the log or the raster is touched.
    if (format & DT_CALCRECT) {
        // Empty text keeps the width; otherwise the widest line sets it.
        if (!all.empty())
            rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - height;
    }
    const bool saved = c->clipped;
    const std::vector<RECT> savedClip = c->clip;
    // Intersected with the clip already in force, so the text can't show anywhere the context
    // itself would hide it.
    if (!(format & DT_NOCLIP))
        ClipWith(*c, NormaliseRects({ToDevice(*c, *rect)}), RGN_AND);
    c->raster->Flush();
    const bool recording = Recording(*c);
    if (!recording)
        Record(*c, "DrawText", {POINT{rect->left, rect->top}, POINT{rect->right, rect->bottom}}, format, all);
    // Taken away after the record above, since Output makes a record of its own for each line. It
    // is put back at the end.
    std::vector<hvn::win::DrawRecord>* log = c->log;
    c->log = nullptr; // the lines are part of this record
    const UINT savedAlign = c->textAlign;
    // The loop computes top left corners itself. The caller's alignment would shift them a second
    // time, and TA_UPDATECP would ignore them.
    c->textAlign = TA_LEFT | TA_TOP;
    int underlineLeft = stripped.underline; // in characters, counted through the lines
    for (size_t i = 0; i < lines.size(); ++i) {
        const int w = Width(face, lines[i]);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        const int y = top + int(i) * lineHeight;
        // DT_PREFIXONLY leaves out the glyphs and still draws the underline below.
        if (!(format & DT_PREFIXONLY))
            Output(*c, x, y, 0, nullptr, lines[i], nullptr);
        // The underline is set pixel by pixel, so it is left out while a path is open.
        if (underlineLeft >= 0 && underlineLeft < int(lines[i].size()) && !recording) {
            const int ux = x + Width(face, std::wstring_view(lines[i]).substr(0, size_t(underlineLeft)));
            const int uw = face.Advance(char32_t(lines[i][size_t(underlineLeft)]));
            // One row below the baseline, which lies one ascent under the top of the line.
            const POINT a = ToDevice(*c, POINT{ux, y + face.ascent + 1});
            const uint32_t raw = c->raster->RawOf(c->textColour);
            for (int k = 0; k < uw; ++k)
                if (Visible(*c, a.x + k, a.y))
                    c->raster->SetRaw(a.x + k, a.y, raw);
            underlineLeft = -1;
        } else if (underlineLeft >= 0) {
            underlineLeft -= int(lines[i].size());
        }
    }
    c->textAlign = savedAlign;
    c->log = log;
    c->clip = savedClip;
    c->clipped = saved;
    // The answer is the distance from the rectangle's top to the bottom of the text: for the 16 in
    // 30 case above, 7 + 16 = 23.
    if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + height;
    return height;
}

} // extern "C"

namespace {

// Builds a new list on each call, so restoring the table doesn't depend on what was removed from
// it.
std::vector<std::wstring> DefaultFontFaces()
{
    return {L"Arial",         L"Arial Black",     L"Calibri",         L"Cambria",         L"Comic Sans MS",
            L"Consolas",      L"Courier New",     L"Georgia",         L"Lucida Console",  L"Microsoft Sans Serif",
            L"MS Shell Dlg",  L"MS Shell Dlg 2",  L"Segoe UI",        L"Symbol",          L"Tahoma",
            L"Times New Roman", L"Trebuchet MS",  L"Verdana",         L"DejaVu Sans",     L"DejaVu Sans Mono",
            kFixedMetricsFace};
}

// Guards only the table of names and is separate from G().lock, so listing fonts doesn't hold up
// drawing.
std::mutex g_fontTableLock;

// Hands out the table itself, built on the first call. The caller must hold g_fontTableLock for as
// long as it uses the reference.
std::vector<std::wstring>& FontTable()
{
    static std::vector<std::wstring> table = DefaultFontFaces();
    return table;
}

} // namespace

// Reports names from the table with nominal metrics and loads no face. Only lfFaceName of the
// request is read, and the context is merely checked for null.
extern "C" int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM lParam, DWORD)
{
    if (!dc || !font || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::wstring> faces;
    {
        // A copy, so that the procedure may itself ask the table.
        std::lock_guard<std::mutex> guard(g_fontTableLock);
        faces = FontTable();
    }
    const bool all = font->lfFaceName[0] == 0;
    // Stays 1 if no face matches and the procedure is never called.
    int answer = 1;
    for (const std::wstring& face : faces) {
        LOGFONTW found{};
        // Cut to 31, so the zeroed structure keeps its terminator.
        const size_t n = std::min<size_t>(face.size(), 31);
        std::copy_n(face.data(), n, found.lfFaceName);
        if (!all && !FaceIs(*font, found.lfFaceName))
            continue;
        found.lfHeight = -16;
        found.lfWeight = FW_NORMAL;
        found.lfCharSet = ANSI_CHARSET;
        // The pitch field of found is still zero here, so FixedPitch decides by name.
        found.lfPitchAndFamily = BYTE(FixedPitch(found) ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
        TEXTMETRICW metrics{};
        metrics.tmHeight = 16;
        metrics.tmWeight = FW_NORMAL;
        metrics.tmCharSet = ANSI_CHARSET;
        metrics.tmPitchAndFamily = found.lfPitchAndFamily;
        // Both structures live only for this round, so the procedure must copy what it wants to
        // keep. No lock of this function is held during the call; a 0 stops the listing and
        // becomes the answer.
        answer = proc(&found, &metrics, TRUETYPE_FONTTYPE, lParam);
        if (answer == 0)
            break;
    }
    return answer;
}

namespace hvn::win {

// Writes a fixed layout that UnpackLogFont reads back: five 32-bit numbers in bytes 0 to 19, eight
// single bytes in 20 to 27 and the name from 28 on. The order here and the offsets there must
// change together.
void PackLogFont(const LOGFONTW& f, uint8_t out[kLogFontBytes])
{
    // Also supplies the terminator and the unused units after a short name.
    std::memset(out, 0, kLogFontBytes);
    size_t at = 0;
    for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) {
        // Lowest byte first, whatever the machine's own order: -16 becomes F0 FF FF FF. The shifts
        // are done on the unsigned value to keep them well defined.
        const uint32_t u = uint32_t(v);
        for (int k = 0; k < 4; ++k)
            out[at++] = uint8_t(u >> (8 * k));
    }
    for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                   f.lfQuality, f.lfPitchAndFamily})
        out[at++] = b;
    // The face in UTF-16, cut at a whole character so 31 units and the terminator fit.
    const std::u16string face = WideToUtf16(std::wstring_view(f.lfFaceName, wcsnlen(f.lfFaceName, 32)));
    size_t units = std::min<size_t>(face.size(), 31);
    // If the cut after 31 units falls behind the first half of a pair, that half is dropped as
    // well and 30 units remain.
    if (units > 0 && units < face.size() && face[units - 1] >= 0xD800 && face[units - 1] < 0xDC00)
        --units; // no half of a surrogate pair
    for (size_t i = 0; i < units; ++i) {
        out[28 + 2 * i] = uint8_t(face[i]);
        out[29 + 2 * i] = uint8_t(face[i] >> 8);
    }
}

// Reads the layout of PackLogFont. Bytes beyond kLogFontBytes are ignored, and on failure out is
// left as it was.
bool UnpackLogFont(const uint8_t* data, std::size_t size, LOGFONTW& out)
{
    if (!data || size < kLogFontBytes)
        return false;
    LOGFONTW f{};
    // Each byte is widened to unsigned before its shift, so a high top byte doesn't run into the
    // sign of an int.
    auto number = [data](size_t at) {
        return LONG(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                    uint32_t(data[at + 3]) << 24);
    };
    f.lfHeight = number(0);
    f.lfWidth = number(4);
    f.lfEscapement = number(8);
    f.lfOrientation = number(12);
    f.lfWeight = number(16);
    f.lfItalic = data[20];
    f.lfUnderline = data[21];
    f.lfStrikeOut = data[22];
    f.lfCharSet = data[23];
    f.lfOutPrecision = data[24];
    f.lfClipPrecision = data[25];
    f.lfQuality = data[26];
    f.lfPitchAndFamily = data[27];
    std::u16string face;
    // Stops at the first zero unit, or after 32 units if the data holds none.
    for (size_t i = 0; i < 32; ++i) {
        const char16_t u = char16_t(data[28 + 2 * i] | data[29 + 2 * i] << 8);
        if (!u)
            break;
        face += u;
    }
    const std::wstring wide = Utf16ToWide(face);
    // A name without a terminator can be 32 long; it is cut to 31 to leave room for the zero.
    const size_t n = std::min<size_t>(wide.size(), 31);
    std::copy_n(wide.data(), n, f.lfFaceName);
    f.lfFaceName[n] = 0;
    out = f;
    return true;
}

// Takes a name out of the listing, ignoring case; an unknown name changes nothing. Fonts of that
// name can still be created and drawn, since FaceOf doesn't consult the table.
void RemoveFontFaceForTesting(const std::wstring& face)
{
    std::lock_guard<std::mutex> guard(g_fontTableLock);
    auto& table = FontTable();
    LOGFONTW wanted{};
    // Cut as a LOGFONTW would cut it, so a longer name is compared by its first 31 characters.
    const size_t n = std::min<size_t>(face.size(), 31);
    std::copy_n(face.data(), n, wanted.lfFaceName);
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&wanted](const std::wstring& f) { return FaceIs(wanted, f.c_str()); }),
                table.end());
}

void RestoreFontFacesForTesting()
{
    std::lock_guard<std::mutex> guard(g_fontTableLock);
    FontTable() = DefaultFontFaces();
}

} // namespace hvn::win
