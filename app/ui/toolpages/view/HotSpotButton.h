#pragma once
// A menu button showing a picture whose regions are hot spots: a palettised mask bitmap of
// the picture's size keys each pixel to a region by its palette index. Hovering a region
// shows the picture with that region highlighted, releasing the button on it chooses it;
// the menu offers the same choices. The page shows a cube this way for viewing directions.
#include <cstdint>
#include <memory>
#include <vector>

#include "guicontrols/buttons/MButtonMenu.h"
#include "visual/Bitmap.h"

class MButtonMenuHotSpot : public MButtonMenu {
public:
    static constexpr int kIsoGroup = 10000;
    // The code of the parent's WM_COMMAND when a hot spot was chosen.
    static constexpr WORD kChosenCode = 101;
    struct HotSpot {
        int32_t command;
        int32_t index;
        uint8_t key;
    };

    MButtonMenuHotSpot();
    ~MButtonMenuHotSpot() override;

    // The picture strip (one frame per index, frame 0 nothing highlighted) and the mask.
    bool LoadPictures(UINT stripBitmap, UINT paletteStripBitmap, UINT maskBitmap, int frameSize);
    vis::IVBitmapPAL& GetMask() { return *m_mask; }
    void SetPictureOrigin(CPoint origin);
    const CRect& GetPictureRect() const { return m_picture; }

    // False, nothing added, when the mask's palette lacks the colour.
    bool AddHotSpot(int32_t command, int32_t index, LPCWSTR text, COLORREF colour);
    bool AddIsoHotSpot(int32_t command, int32_t index, LPCWSTR text, COLORREF colour);
    const std::vector<HotSpot>& GetHotSpots() const { return m_hotSpots; }
    // The command of the shown hot spot, -1 for none.
    int32_t GetSelectedCommand() const;
    int32_t GetCurrentIndex() const { return m_current; }
    int32_t GetSelectedIndex() const { return m_selected; }
    bool IsTracking() const { return m_tracking; }
    // The direction shown while the mouse is elsewhere.
    void ShowIndex(int32_t index);
    void EnableIsoItems(bool enable);
    // x, y from the picture's origin.
    void HoverTest(int x, int y);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void _DRAW_BITMAP(bool pressed, CDC* dc, int image) override;

private:
    bool Add(int32_t command, int32_t index, LPCWSTR text, COLORREF colour, bool iso);
    void OnHotMouseMove(CPoint point);
    void OnHotButtonUp(CPoint point);
    void MarkMenus(CMenu* menu);

    std::unique_ptr<vis::IVBitmapPAL> m_mask;
    CImageList m_pictures;
    CRect m_picture;
    std::vector<HotSpot> m_hotSpots;
    int32_t m_current = 0;
    int32_t m_selected = 0;
    bool m_tracking = false;
    bool m_isoGroupAdded = false;
};
