#pragma once
// The main frame's fixed toolbars are plain toolbar controls (TBBUTTON records) whose images
// come from PNG strips with alpha, flattened over one background colour into an ordinary
// image list and a disabled one. Buttons are added by command; an image index of -1 takes
// the command's entry in the image-index table; captions (when the bar shows them) are a
// given string or the tooltip part of the command's own string. The bar keeps its buttons'
// enabled and checked states through the update handlers of the window its commands go to.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/mfc/AtlImage.h"
#include "platform/mfc/CToolBar.h"

class CSimpleToolbar : public CToolBar {
    DECLARE_DYNAMIC(CSimpleToolbar)
public:
    static constexpr UINT kPrintCommand = 57607; // File.Print
    static constexpr int kPrintImage = 12;
    static constexpr int kMaxCaption = 255;

    CSimpleToolbar() = default;
    ~CSimpleToolbar() override;

    // Captions are added only while this is set (it is by default).
    void SetShowText(bool show) { m_showText = show; }
    bool GetShowText() const { return m_showText; }
    // The object deletes itself when its window goes (the frame's fixed bars).
    void SetAutoDelete(bool on) { m_autoDelete = on; }
    // Set, the docked bar lays out stretched: it takes the whole length of its dock row.
    void SetFixedLayout(bool on) { m_fixedLayout = on; }
    bool GetFixedLayout() const { return m_fixedLayout; }
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // The window the buttons' commands and the update requests go to (default: the frame the
    // bar belongs to).
    void SetCommandTarget(CWnd* target);
    CWnd* GetCommandTarget() const;

    // The strip of the current resource chain, cut into cells `size` pixels wide, becomes the
    // image list (and, faded, the disabled one); false, the lists unchanged, without the strip.
    virtual bool SetImages(LPCWSTR name, int size, COLORREF background);
    // The strip's print image (kPrintImage) is appended to both lists and a File.Print button
    // takes it; false, nothing added, when the strip has no such image.
    bool AppendPrintButton(LPCWSTR name, COLORREF background);
    // The n-th command of the list uses image n.
    void SetCommandImages(const std::vector<UINT>& commands);
    // `image` -1: the command's entry in the table (none: no image). `textId` 0: the tooltip
    // part of the command's string.
    bool AddButton(UINT command, int image = -1, UINT textId = 0);
    bool AddSeparator(UINT id = 0);
    bool AddEntry(TBBUTTON button);

    int GetImageSize() const { return m_imageSize; }
    CImageList& GetNormalImages() { return m_normal; }
    CImageList& GetDisabledImages() { return m_disabled; }
    // The caption a button would get: the string as it is, or the part of the command's
    // string after its first line feed (the whole string without one), at most 255 units.
    static std::wstring CaptionFor(UINT command, UINT textId);

    // A bar that lists captions beside its images (TBSTYLE_LIST) widens its buttons to fit
    // the longest caption; the button width afterwards.
    int FitButtonsToCaptions();

    // Three rows: a bar of more than three buttons is padded with image-less, disabled
    // fillers (ids from 41521) to a multiple of three, and the buttons are reordered so that
    // the order they were added in runs down the rows column by column. The columns made.
    int ArrangeInThreeRows();
    static constexpr UINT kFirstFillerId = 41521;
    static constexpr int kRows = 3;

    // The buttons' update requests to the command target (WM_IDLEUPDATECMDUI's wParam:
    // disable buttons without a handler).
    void UpdateButtons(bool disableIfNoHandler);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    int m_imageSize = 16;
    COLORREF m_background = 0;

private:
    CImageList m_normal;
    CImageList m_disabled;
    std::map<UINT, int> m_commandImages;
    // The captions the control points at; kept for its life.
    std::deque<std::wstring> m_captions;
    bool m_showText = true;
    bool m_autoDelete = false;
    bool m_fixedLayout = false;
    HWND m_target = nullptr;
};

namespace ToolbarImages {
// Appends the strip's cells (cell width `size`), or only its cell `only`, drawn over the
// background to the list, made with that cell size when it has none yet; the number of images
// added, 0 without the strip or that cell.
int AppendPngStrip(CImageList& list, HMODULE module, LPCWSTR name, int size, COLORREF background, bool disabled,
                   int only = -1);
// The strip's cells side by side over the background (the caller deletes it); null without
// the strip.
HBITMAP FlattenPngStrip(HMODULE module, LPCWSTR name, int size, COLORREF background, bool disabled, int& count,
                        int& height);
// The PNG of the resource chain as a top-down 32-bit bitmap with its alpha (the caller
// deletes it) and its size; null when it cannot be read or decoded.
HBITMAP LoadPngBitmap(UINT pngId, SIZE* size);
// Each button's update request to the target window, which enables and checks it
// (disableIfNoHandler: buttons whose command has no handler are disabled).
void UpdateToolbarButtons(CToolBar& bar, CWnd* target, bool disableIfNoHandler);
// The PNG of the resource chain with its alpha, cut into cells of cx x cy, replaces what
// the list held (32-bit colour with mask, no mask colour); false, the list emptied, when the
// picture is missing, cannot be decoded or cannot be added.
bool LoadPngImageList(CImageList& list, UINT pngId, int cx, int cy, int grow);
// The PNG of the resource chain with its alpha as a 32-bit picture; false, the picture
// emptied, when it is missing or cannot be decoded.
bool LoadPngImage(CImage& image, UINT pngId);
// Image index of the list drawn alone (the list's normal drawing) into a new bitmap of the
// image's size, which the caller deletes; null for an index the list does not hold.
HBITMAP ExtractImage(CImageList& list, int index);
} // namespace ToolbarImages
