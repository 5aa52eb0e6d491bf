#pragma once
// Backgrounds and colours in the XP look: a two-colour gradient rendered once off screen
// and copied out as often as needed, the colours derived from the system colours (with
// three fixed sets of the XP visual styles when themes are on), a check mark, and a bool
// set for the length of a scope.
#include <memory>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API CGradient {
public:
    explicit CGradient(CSize size = CSize(800, 600));
    virtual ~CGradient();
    // A copy keeps the size and starts without a picture: the picture has one owner.
    CGradient(const CGradient& other) : m_size(other.m_size) {}
    CGradient& operator=(const CGradient& other);

    void SetDimensions(CSize size) { m_size = size; }
    CSize GetDimensions() const { return m_size; }

    // 256 bands from the first colour at the top towards the second (the last band stops
    // 1/256 short of it); a height below 256 leaves some bands empty.
    virtual void PrepareVertical(CDC* dc, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2);
    // The same across the width, the second colour at the left and the first at the right.
    void PrepareHorizontal(CDC* dc, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2);

    // The presets; an XP preset whose colour set does not match keeps the old picture.
    virtual void PrepareVertical(CDC* dc, DWORD style, COLORREF base, int unused);
    void PrepareReverseVert(CDC* dc, DWORD style, COLORREF base);
    void PrepareReverseVertTab(CDC* dc, DWORD style, COLORREF base);
    virtual void PrepareHorizontal(CDC* dc, DWORD style, COLORREF base);
    virtual void PrepareReverseHor(CDC* dc, DWORD style, COLORREF base);
    void PrepareCaption(CDC* dc, DWORD style);
    void PrepareCaptionVert(CDC* dc, DWORD style);
    void PrepareTabs(CDC* dc, COLORREF first, COLORREF second);
    void PrepareReverseColorTab(CDC* dc, COLORREF unused, COLORREF first, COLORREF second);

    // Copies part of the picture; nothing without one.
    void Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height, DWORD rop);
    CDC* GetDC() const { return m_dc.get(); }

private:
    enum class Axis { Rows, Columns };
    void Prepare(CDC* dc, COLORREF first, COLORREF second, Axis axis);
    void VerticalBands(CDC* dc, COLORREF top, COLORREF bottom);
    void Columns(CDC* dc, COLORREF left, COLORREF right);
    void HorizontalPreset(CDC* dc, DWORD style, COLORREF left, COLORREF right, bool lightLeft);

    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CBitmap> m_bitmap;
    CSize m_size;
};

class HVN_GUI_API GuiDrawLayer {
public:
    GuiDrawLayer() = default;
    // The arrows from bitmap 2004 of the resource chain (9 pixels wide), and the size of the
    // named bitmap, which the arrows are centred on.
    explicit GuiDrawLayer(UINT bitmapId);
    virtual ~GuiDrawLayer() = default;

    // The arrow list's icon at the index; the caller frees it.
    HICON GetIcon(int index);
    // Arrow 0 (flag non-zero) or 2 at the right edge of the rectangle, left of the thumb.
    void DrawArrow(CDC* dc, CRect rect, int flag);
    // The shadow of a pop-up window about to cover the screen at `screen`: two pixels along
    // its right and bottom edges, the screen below darkened, fading in at the ends.
    static void DrawShade(CRect rect, CPoint screen, CDC* dc);
    // The same with the screen read through the given context (the desktop's in the form above).
    static void DrawShade(CRect rect, CPoint screen, CDC* dc, HDC desktop);

    static COLORREF GetRGBColorXP(DWORD style = 0x8001);
    static COLORREF GetRGBFondoXP(DWORD style = 0x8001);
    static COLORREF GetRGBCaptionXP(DWORD style = 0x8001);
    static COLORREF GetRGBTitleMenu(DWORD style = 0x8001);
    static COLORREF GetRGBMenu(DWORD style = 0x8001);
    static COLORREF GetRGBPressBXP(DWORD style = 0x8001);
    static COLORREF GetRGBSkinMenu(DWORD style = 0x8001);
    static COLORREF GetRGBColorTabs(DWORD style = 0x8001);
    static COLORREF GetRGBColorShadow(DWORD style = 0x8001);
    static COLORREF GetRGBColorFace(DWORD style = 0x8001);
    static COLORREF GetRGBColorGrayText() { return RGB(102, 102, 102); }
    static COLORREF GetRGBColorBTNHigh();
    static COLORREF GetRGBColorWhite() { return RGB(255, 255, 255); }
    // Each channel scaled by (255 - amount) / 255, rounded to the nearest.
    static COLORREF DarkenColor(long amount, COLORREF colour);
    // 1 for the classic grey faces (192 or 191 on all three channels) and any face whose
    // blue is 216.
    static int IsGrayed();
    static void DrawCheck(CDC* dc, CRect rect);

    // The XP colour set the caption colour keys, as the device shows it: -1 for none.
    static int ColourSet(CDC* dc = nullptr);

    static int m_Theme;
    static DWORD m_Style;
    static DWORD m_SO;

private:
    CImageList m_arrows;
    int m_bitmap_width = 0;
    int m_bitmap_height = 0;
    int m_thumb_width = 0;
};

// 0 paints a control-bar button the classic way, any other value the XP way.
enum GuiType : int { GuiClassic = 0, GuiXP = 1 };

// A small button of a control bar's caption (close, pin and the like) painted from an
// image list: classic 3D frames or XP colours, hot and pressed states, a disabled look.
class HVN_GUI_API CGuiControlBarButton {
public:
    CGuiControlBarButton() = default;
    void SetData(int image, LPCWSTR text)
    {
        m_image = image;
        m_text = text;
    }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    void SetTypeButton(GuiType type) { m_type = type; }
    void SetImageList(UINT bitmapId, int cx, int grow, COLORREF mask);
    // State 1 hot, 2 pressed; a background of 5 fills nothing.
    void Paint(CDC* dc, int state, CRect rect, COLORREF background, int flag);

private:
    int m_image = 0;
    LPCWSTR m_text = nullptr;
    CImageList m_images;
    GuiType m_type = GuiClassic;
    int m_enabled = 1;
};

class HVN_GUI_API CSwitcher {
public:
    explicit CSwitcher(bool* flag) : m_flag(flag)
    {
        if (m_flag)
            *m_flag = true;
    }
    ~CSwitcher()
    {
        if (m_flag)
            *m_flag = false;
    }
    CSwitcher(const CSwitcher&) = delete;
    CSwitcher& operator=(const CSwitcher&) = delete;

private:
    bool* m_flag;
};
