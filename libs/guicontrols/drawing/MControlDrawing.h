#pragma once
// The painting routines the buttons, menus and image lists share, and the image object of
// PNG strips. Colours are COLORREFs; 32-bit images carry straight alpha in their fourth
// byte. Every routine selects its own objects and puts the previous ones back.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/AtlImage.h"

// An image of equal cells side by side, as ReadPng hands it out; the receiver owns it.
class HVN_GUI_API CGuiImage : public CImage {
public:
    CGuiImage() = default;
    virtual ~CGuiImage();
};

namespace MControlDrawing {

enum EGradientDirection : int32_t {
    eTopToBottom = 0, // bands stacked downwards, the first colour at the top
    eLeftToRight = 1, // bands side by side, the first colour at the left
    eBottomToTop = 2, // as eTopToBottom with the colours exchanged
    eRightToLeft = 3, // as eLeftToRight with the colours exchanged
};

enum ECorner : int32_t { eTopLeft = 0, eTopRight = 1, eBottomLeft = 2, eBottomRight = 3 };

// The source stretched to the destination's size and laid over it with the source's alpha
// times the constant alpha (0 to 255); each colour channel becomes
// (source * w + destination * (65536 - w)) >> 16 with w = source alpha * constant alpha.
// 1 on success, 0 when a copy fails (the destination is then untouched).
HVN_GUI_API int AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                           int srcHeight, int constantAlpha);
// The source stretched onto the destination, leaving the destination where the source has
// the transparent colour; 0 for sizes below 1 or a failed step.
HVN_GUI_API int TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                               int srcWidth, int srcHeight, UINT transparent);
// Bands of colours between the two, the remainder of the extent in the second colour.
HVN_GUI_API void GradientFillRect(HDC dc, RECT rect, COLORREF first, COLORREF second, int bands,
                                  EGradientDirection direction);
HVN_GUI_API void DrawRectangleGradientHorizontal(CDC& dc, const CRect& rect, COLORREF first, COLORREF second);
HVN_GUI_API void DrawRectangleGradientVertical(CDC& dc, const CRect& rect, COLORREF first, COLORREF second);
// A 4 x 4 rounded corner counted inwards from the corner point: the outside and border
// pixels, and with an inside colour the four inner ones too.
HVN_GUI_API void DrawRoundedCorner4x4(CDC& dc, CPoint point, ECorner corner, COLORREF outside, COLORREF border);
HVN_GUI_API void DrawRoundedCorner4x4(CDC& dc, CPoint point, ECorner corner, COLORREF outside, COLORREF border,
                                      COLORREF inside);
HVN_GUI_API void DrawRoundedRectangleBorder(CDC& dc, const CRect& rect, COLORREF border, COLORREF outside);
HVN_GUI_API void DrawRoundedRectangleGradientHorizontal(CDC& dc, const CRect& rect, COLORREF first, COLORREF second,
                                                        COLORREF border, COLORREF outside);
HVN_GUI_API void DrawRoundedRectangleGradientVertical(CDC& dc, const CRect& rect, COLORREF first, COLORREF second,
                                                      COLORREF border, COLORREF outside);
// The source rectangle's picture embossed into the target rectangle as a disabled image:
// pixels of the face or the highlight colour count as background, every other pixel is
// drawn in the highlight colour one pixel down and right and in the shadow colour over it,
// on a face-coloured fill. Source and target may be the same context and rectangle. The
// target is left with a black background and a white text colour.
HVN_GUI_API void DrawEmbossed(HDC target, const RECT& targetRect, HDC source, POINT sourceAt, COLORREF face,
                              COLORREF highlight, COLORREF shadow);
// A PNG resource as an image of cells of the given size: accepted when its width is a
// whole number (at least one) of cells, or when a non-zero cell height equals its height;
// a cell height of 0 becomes the image's height. On success the caller owns the image and
// learns the number of cells; on failure neither is touched. A cell width below 1 is refused.
HVN_GUI_API bool ReadPng(CGuiImage** image, UINT& cells, HMODULE module, LPCWSTR name, LPCWSTR type, CSize& cell);

} // namespace MControlDrawing
