#pragma once
// Two plain list controls of the tool pages and dialogs: a report list with columns added
// by text or resource string, and a list box that shows the full text of the item under the
// mouse in a tool tip and lets its parent see the mouse wheel first.
#include "guicontrols/lists/CListCtrlPaint.h"
#include "platform/mfc/AfxControls.h"

class MListCtrl : public CListCtrlForGradient {
public:
    // Report view with full-row selection; true.
    virtual BOOL SetupReport();
    // The resource string's text.
    virtual int AddColumn(int stringId, int width);
    // A left-aligned column after the last one: its index, or -1 when the list refused it.
    // A negative width sizes every column of width zero or less to its header.
    virtual int AddColumn(const wchar_t* text, int width);
    // An item after the last one: its index.
    virtual int AddRow(const wchar_t* text);
    virtual int GetClientWidth() const;
    virtual int GetColumnCount() const;
};

class CListBoxEx : public CListBox {
public:
    // The tool tip buffer's size, its terminator included.
    static constexpr int kTipBufferChars = 80;

    // The item under the point (client coordinates) with its rectangle, or -1 outside
    // every item.
    int ToolHitTest(POINT point, RECT* itemRect) const;
    // A tool tip's text request (wide or narrow, the narrow one in the ANSI code page): the
    // item's full text, cut to the buffer. False for other notifications.
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    CToolTipCtrl& GetToolTip() { return m_tips; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableItemTips();
    // Moves the one tool onto the item under the point.
    void TrackTool(POINT point);

    CToolTipCtrl m_tips;
    int m_tipItem = -1;
};
