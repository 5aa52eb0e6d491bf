#pragma once
// The framework's docking layout as records: one entry per control bar (where it docks or
// floats, the bars a dock row holds) and the screen size it was taken on. Live docking of
// bars in a frame is not here; these are the values a frame captures and applies.
#include <vector>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CObject.h"

#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

class CControlBar;

class HVN_PLATFORM_API CControlBarInfo {
public:
    UINT m_nBarID = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = TRUE;
    BOOL m_bDockBar = FALSE;
    CPoint m_pointPos{-1, -1};
    UINT m_nMRUWidth = 32767;
    BOOL m_bDocking = FALSE;
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos;
    // Bars of a dock row or floating frame, 0 between rows.
    std::vector<DWORD> m_arrBarID;
    CControlBar* m_pBar = nullptr; // never stored
};

class HVN_PLATFORM_API CDockState : public CObject {
public:
    // Scaling off: the stored screen is the current one.
    CDockState();
    ~CDockState() override;
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    // Deletes the entries.
    void Clear();
    // The screen the positions are meant for: the current screen's size at construction.
    CSize GetScreenSize() const { return m_sizeDevice; }
    // The screen the positions were taken on; they scale to the current one from then on.
    void SetScreenSize(const CSize& size);
    CSize GetStoredScreenSize() const { return m_sizeLogical; }
    // From the screen the state was taken on to the current one (nothing while they agree).
    void ScalePoint(CPoint& point) const;
    // The top-left corner scaled, the size kept, then kept inside the current screen.
    void ScaleRectPos(CRect& rect) const;

    // Owned.
    std::vector<CControlBarInfo*> m_arrBarInfo;

protected:
    CSize m_sizeLogical;
    CSize m_sizeDevice;
    bool m_bScaling = false;
};
