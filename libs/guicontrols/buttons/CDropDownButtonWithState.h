#pragma once
// A state button with a drop button beside it: the large push-like button shows the picture
// of the current state and, clicked, toggles and tells the main window the state; the small
// one opens a floating tool bar of all states, where a pick makes that button's command the
// current state. States are command ids of the tool bar, their pictures its images.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CToolBar.h"

class CFrameWnd;

class HVN_GUI_API CDropDownButtonWithState : public CButton {
public:
    class HVN_GUI_API CDropDownButtonToolBar : public CToolBar {
    public:
        ~CDropDownButtonToolBar() override { m_owner = nullptr; }
        // A left-button release anywhere hides the bar and picks the button under it.
        BOOL PreTranslateMessage(MSG* msg) override;
        CDropDownButtonWithState* m_owner = nullptr;
    };

    enum : UINT { ID_STATE_BUTTON = 1, ID_DROP_BUTTON = 2 };
    // How many tool bars were made: each gets the id AFX_IDW_TOOLBAR + 1 + the count.
    static UINT m_instance_counter;

    CDropDownButtonWithState();
    ~CDropDownButtonWithState() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT) override {}

    // Builds the children and the hidden floating tool bar on the first call; false when a
    // child cannot be made.
    bool Init(CFrameWnd* frame, UINT toolBarId, UINT state, UINT dropIcon, int offsetInButtons, UINT message);
    bool IsInitialized() const { return m_toolBar.m_hWnd != nullptr; }
    // Stores the state; false when no tool-bar button shows it (the picture stays).
    bool SetCurrentState(UINT id);
    UINT GetCurrentState() const { return m_state; }
    bool IsChecked() const;
    void SetCheckStateButton(bool checked);
    int GetStateBeforeToolbarCommand() const { return m_stateBeforeToolbarCommand; }
    CToolBar& GetToolBarCtrl() { return m_toolBar; }
    CButton& GetStateButton() { return m_stateButton; }
    CButton& GetDropButton() { return m_dropButton; }

    CRect _CalculateStateButtonRect() const;
    CRect _CalculateDropButtonRect() const;
    CRect _CalculateToolbarRect() const { return CRect(0, 0, 0, 0); }

protected:
    CFrameWnd* _GetToolbarParent() const { return m_frame; }
    void _ShowToolBar(bool show);
    void _SetToolBarPos();
    void _RefreshButton(CButton&) { SetFocus(); }
    bool _CreateChildren();
    virtual bool _SetStateButtonPicture(UINT id);
    virtual void _OnToolbarCommand();

    void OnSize(UINT type, int cx, int cy);
    void OnDrawItem(int, LPDRAWITEMSTRUCT) {}
    void OnKillFocus(CWnd* next);
    void OnStateButton();
    void OnDropButton();
    DECLARE_MESSAGE_MAP()

private:
    CDropDownButtonToolBar m_toolBar;
    CButton m_dropButton;
    CButton m_stateButton;
    CFrameWnd* m_frame = nullptr;
    UINT m_state = 0;
    UINT m_toolBarId = 0;
    UINT m_dropIcon = 0;
    int m_offsetInButtons = 0;
    bool m_releasePending = false;
    int m_stateBeforeToolbarCommand = 0;
    UINT m_message = 0;
    HICON m_stateIcon = nullptr; // made from the tool bar's images, ours to destroy
};
