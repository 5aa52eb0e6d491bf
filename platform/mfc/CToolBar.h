#pragma once
// The framework's tool bar window over the toolbar control: its buttons come from an
// RT_TOOLBAR resource (16-bit version 1, bitmap width and height, count, then one command
// id a button, 0 for a separator) and the bitmap resource of the same id. It docks and floats
// as a control bar (CControlBar.h). A bar made with CBRS_TOOLTIPS shows its buttons' tips.
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CControlBar.h"
#include "platform/win/modules/Resource.h"

namespace hvn::win {
// The RT_TOOLBAR resource of the module: the bitmap cell size and the button ids in order
// (0: a separator); false when it is missing or malformed.
HVN_PLATFORM_API bool ReadToolBarResource(HMODULE module, LPCWSTR name, SIZE& cell, std::vector<UINT>& ids);
} // namespace hvn::win

class HVN_PLATFORM_API CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;
    ~CToolBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800 /* AFX_IDW_TOOLBAR */);
    BOOL CreateEx(CWnd* parent, DWORD controlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  UINT id = 0xE800 /* AFX_IDW_TOOLBAR */);
    // FALSE when the resource is missing or malformed (the buttons then stay as they were).
    BOOL LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCEW(id)); }
    BOOL LoadToolBar(LPCWSTR name);
    // Buttons for the ids (0: a separator), images in order.
    BOOL SetButtons(const UINT* ids, int count);
    BOOL GetButton(int index, TBBUTTON* button) const;
    int GetCount() const;
    UINT GetItemID(int index) const;
    UINT GetButtonStyle(int index) const;
    int CommandToIndex(UINT id) const;
    // The buttons side by side (or stacked when vertical), with the bar's borders.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    // Set while the buttons' layout waits for the next one (a layout that commits clears it).
    BOOL m_bDelayedButtonLayout = TRUE;

protected:
    // A tip the bar's owner left empty is the tooltip part of the button command's string
    // ("prompt\ntip"); a string without that part gives no tip.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Every item ends its row (a column) or none does.
    void WrapItems(bool column);

    CImageList m_images;
    // Set while the items are wrapped into a column.
    bool m_column = false;
    // The text the last tip pointed at.
    CString m_tipText;
    // The button whose status text the frame shows while the pointer rests on it (-1: none).
    int m_statusButton = -1;
};
