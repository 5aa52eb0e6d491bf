#pragma once
// Text as closed integer contours and as a raised solid. The text is drawn into a GDI path
// of a memory context, flattened, taken over as contours (ten units per path unit, y turned
// upwards), scaled to the asked height and split so that no segment is longer than the
// asked segment length. The raised text is the normalised outline triangulated at z = 0 and
// extruded upwards into a closed solid. Every face is drawn with the platform's one font
// family, whatever name is asked for.
#include <cstdint>
#include <string>
#include "kernel/polygon2d/ContourLayer.h"
#include "platform/win/gdi/Gdi.h"

class MStlBase;

// What CreateTextOutline and CreateRaisedText answer.
enum TextOutlineResult : int {
    kTextOutlineDone = 0,
    kTextOutlineNoBorder = 1,          // no output border (raised text: neither border nor mesh)
    kTextOutlineBadSegmentLength = 2,  // segment length 0 or negative
    kTextOutlineDrawingFailed = 3,     // nothing drawn, a flat outline or points beyond 32 bits
    kTextOutlineExtrusionFailed = 4,   // the solid could not be raised
};

// The font and size settings every text outline is drawn with.
struct TextOutlineSettings {
    std::wstring fontName = L"Arial";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // The longest segment the contours keep (output units).
    int32_t segmentLength = 42;
    // DrawText format flags added to DT_NOPREFIX.
    uint32_t textFormat = 0;
    // The height of the whole outline; -1 not given.
    int32_t height = -1;
    // The height of the letter "o" in the outline; -1 not given. A given height wins.
    int32_t referenceHeight = -1;
};

struct TextOutlineParameters : TextOutlineSettings {
    // Internal units the raised text stands up.
    int32_t extrusionHeight = 10000;
    std::wstring text;
    // Where the contours go; a local border when null. Not owned.
    MIntBorder* outputBorder = nullptr;
    // When given, the raised text is built in this mesh. Not owned.
    MStlBase* mesh = nullptr;
};

struct TextOutlineJob : TextOutlineSettings {
    MIntBorder* border = nullptr;
    std::wstring text;
};

// The text drawn in the font of the settings at a font cell height of `size` into the border (emptied first) in output
// units; `height` gets the outline's extent in y, or -1 when nothing could be drawn (no
// path, no point, or points beyond 32 bits).
bool DrawTextOutline(HDC dc, MIntBorder& border, const std::wstring& text, int size, const TextOutlineSettings& font,
                     int64_t& height);

// The job's text as contours in its border, the smallest corner of their box at (0, 0).
// The job's height is filled in when it was derived (10000 by default, or from the
// reference height). Closed figures end with a repeat of their first point.
int CreateTextOutline(TextOutlineJob& job);

// The outline into the output border, normalised (outer contours clockwise, holes the
// other way, overlaps united); with a mesh, the raised solid of it too: its bottom at z = 0,
// its top at the extrusion height, one closed shell per piece of the text.
int CreateRaisedText(TextOutlineParameters& parameters);

// Outer contours clockwise, holes the other way, overlaps united: what RaiseTextOutline
// takes. Any closed contours will do, not only drawn text.
void NormaliseTextOutline(MIntBorder& border);

// A normalised outline (as CreateRaisedText leaves it) as a closed solid in the mesh, its
// bottom at z = 0 and its top at `height`: 0, or 4 for a height of 0 or less or walls that
// could not reach it. An outline without contours adds nothing.
int RaiseTextOutline(const MIntBorder& outline, MStlBase& mesh, int32_t height);
