#pragma once
// A dialog of fixed width whose height may grow: the extra height is shared equally by
// the controls declared resizable, and every control below a resizable one moves down by
// the share of the resizable controls above it. The layout follows only the current
// height, never earlier sizes.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CDialog.h"

class HVN_GUI_API MDlgResize : public CDialog {
public:
    explicit MDlgResize(UINT templateId, CWnd* parent = nullptr);
    explicit MDlgResize(LPCWSTR templateName, CWnd* parent = nullptr);
    ~MDlgResize() override;

    // Before the dialog is initialised; the control's rectangle is measured then.
    void ADD_RESIZABLE_ID(int controlId);
    // While locked the dialog cannot grow past its created height and sizes move nothing.
    void SET_VLOCK(bool lock) { m_vlock = lock; }
    bool GET_VLOCK() const { return m_vlock; }
    long GET_MIN_VSIZE() const { return m_minVSize; }
    long GET_MAX_VSIZE() const { return m_maxVSize; }

    BOOL OnInitDialog() override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    struct Entry {
        int id = 0;
        RECT rect{};
        bool resizable = false;
        int above = 0; // resizable controls wholly above this one
        int share = 0; // 1 for a resizable control
    };

    bool m_initialised = false;
    bool m_vlock = false;
    CRect m_initialClient;
    int m_minTrackWidth = 0, m_maxTrackWidth = 0;
    int m_minVSize = 0, m_maxVSize = 0;
    int m_resizableCount = 0;
    std::vector<Entry> m_entries;
};
