// The picture options of a picture tag ("StlView:Top,Shade,BgBlack"): render mode, view
// direction, background, zoom; "Dim" and "Name..." belong to the tag that owns the picture.
#include <cwctype>

#include "reports/engine/template/DocGenParser.h"

namespace reports {

namespace {

// A word that sets one integer field. The field is reached through a function returning its
// address, so a single loop can write renderMode and viewDirection alike.
struct PictureOptionWord {
    const wchar_t* word;
    int32_t* (*field)(MSViewParams&);
    int32_t value;
};

int32_t* PictureOptionMode(MSViewParams& p)
{
    return &p.renderMode;
}

int32_t* PictureOptionDirection(MSViewParams& p)
{
    return &p.viewDirection;
}

const PictureOptionWord kPictureOptionWords[] = {
    {L"Shade", PictureOptionMode, 1},      {L"Shd", PictureOptionMode, 1},
    {L"Wireframe", PictureOptionMode, 2},  {L"WrFrm", PictureOptionMode, 2},
    {L"ShadeFrame", PictureOptionMode, 3}, {L"ShdFrm", PictureOptionMode, 3},
    {L"Triangles", PictureOptionMode, 4},  {L"Trngls", PictureOptionMode, 4},
    {L"Box", PictureOptionMode, 5},        {L"Top", PictureOptionDirection, 1},
    {L"Left", PictureOptionDirection, 2},  {L"Lft", PictureOptionDirection, 2},
    {L"Bottom", PictureOptionDirection, 3}, {L"Btm", PictureOptionDirection, 3},
    {L"Right", PictureOptionDirection, 4}, {L"Rght", PictureOptionDirection, 4},
    {L"Back", PictureOptionDirection, 5},  {L"Bck", PictureOptionDirection, 5},
    {L"Front", PictureOptionDirection, 6}, {L"Frnt", PictureOptionDirection, 6},
    {L"Iso", PictureOptionDirection, 7},
};

// One piece, spaces removed. False: no picture option.
bool ReadPictureOptionPiece(MSViewParams& parameters, const std::wstring& piece)
{
    // Whole words are compared, so "Shade" does not catch "ShadeFrame" and the order of the table
    // does not matter.
    for (const PictureOptionWord& w : kPictureOptionWords)
        if (tags::EqualNoCase(piece, w.word)) {
            *w.field(parameters) = w.value;
            return true;
        }
    if (tags::EqualNoCase(piece, L"Unzoom") || tags::EqualNoCase(piece, L"Unzm")) {
        parameters.unzoom = true;
        return true;
    }
    if (tags::EqualNoCase(piece, L"BgWhite") || tags::EqualNoCase(piece, L"BgWht")) {
        parameters.background = 0xFFFFFF;
        return true;
    }
    if (tags::EqualNoCase(piece, L"BgBlack") || tags::EqualNoCase(piece, L"BgBlk")) {
        parameters.background = 0;
        return true;
    }
    // These words are accepted without touching the parameters. "Dim" must match as a whole, while
    // anything that begins with "Name" passes.
    return tags::EqualNoCase(piece, L"Dim") || tags::StartsWithNoCase(piece, L"Name");
}

} // namespace

// Options take effect as they are read: the later of two directions wins, and a failure does not
// undo earlier pieces. "StlView:Top,Foo" returns false with viewDirection already set to 1.
bool ReadPictureOptions(MSViewParams& parameters, std::wstring_view text)
{
    const size_t colon = text.find(L':');
    if (text.empty() || colon == std::wstring_view::npos)
        return false;
    // A text that ends at its colon leaves nothing here, so the first piece is empty and the
    // result is true with the parameters unchanged.
    std::wstring_view rest = text.substr(colon + 1);
    for (;;) {
        const size_t comma = rest.find(L',');
        // For the last piece comma is npos and substr takes all that remains. The npos test
        // further down must come before remove_prefix, because npos + 1 wraps to 0 and the same
        // piece would be read for ever.
        const std::wstring_view raw = rest.substr(0, comma);
        std::wstring piece;
        for (wchar_t c : raw)
            if (!std::iswspace(static_cast<wint_t>(c)))
                piece += c;
        // An empty piece ends the options: "StlView:Top,,Foo" reads as "StlView:Top".
        if (piece.empty())
            return true;
        if (!ReadPictureOptionPiece(parameters, piece))
            return false;
        if (comma == std::wstring_view::npos)
            return true;
        rest.remove_prefix(comma + 1);
    }
}

} // namespace reports
