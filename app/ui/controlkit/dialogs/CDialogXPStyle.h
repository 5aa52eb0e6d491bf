#pragma once
// The base of nearly every dialog and tool page: the resizable dialog with a placement
// record per dialog in the current GUI mode (position, optionally size, which drop
// containers are open, the selected tab), written when the window goes and applied at its
// first showing; drop containers that fold and restack the controls below them and may
// grow and shrink the dialog; context help from the program's help file; flat check boxes
// and radio buttons; and the colour under a point for controls painted over gradients.
#include <map>
#include <vector>

#include "guicontrols/resize/CDlgResize.h"
#include "platform/mfc/AfxControls.h"

class CDropContainer;
class MGuiManagedWnd;
class MGuiProfileModalDialog;
struct HELPINFO;

// What a window paints at a point of its client area.
class CCalculatorPointsColor {
public:
    CCalculatorPointsColor() = default;
    CCalculatorPointsColor(const CCalculatorPointsColor&) = default;
    CCalculatorPointsColor& operator=(const CCalculatorPointsColor&) = default;
    virtual COLORREF GetColorOfPoint(CPoint& point) = 0;

protected:
    ~CCalculatorPointsColor() = default;
};

struct CDropContainerInfo {
    CDropContainer* m_container = nullptr; // owned by the dialog
    int m_gap = 0;                         // from the previous container's bottom; 0 for the first
};

// A control lying below every container, which moves with them.
struct CFreeControlInfo {
    UINT m_id = 0;
    int m_gap = 0;   // from the last container's bottom to the control's top
    int m_count = 0; // containers the control was found below
};

// Where the dialogs find their placement records: the current mode of the main frame's
// GUI profile. Works once the frame has set its GUI manager.
class CXPDialogManager {
public:
    static CXPDialogManager* GetInstance();
    static void DestroyInstance();

    void SetGuiManagedWnd(MGuiManagedWnd* gui) { m_gui = gui; }
    MGuiManagedWnd* GetGuiManagedWnd() const { return m_gui; }
    // The first record of the dialog id in the current mode ("Main" when the name is
    // empty); null without one or without a GUI manager.
    virtual MGuiProfileModalDialog* GetDialogInfo(UINT id);
    // Appended to the current mode, which owns it from then on; deleted when there is no
    // GUI manager or mode to take it.
    virtual void AddDialogInfo(MGuiProfileModalDialog* info);

protected:
    CXPDialogManager() = default;
    CXPDialogManager(const CXPDialogManager&) = default;
    CXPDialogManager& operator=(const CXPDialogManager&) = default;
    virtual ~CXPDialogManager() = default;

private:
    static inline CXPDialogManager* mp_instance = nullptr;
    MGuiManagedWnd* m_gui = nullptr;
};

class CDialogXPStyle : public CDlgResize, public CCalculatorPointsColor {
public:
    static constexpr DWORD kDialogHelpBase = 0x20000;
    static constexpr DWORD kControlHelpBase = 0x80000000;

    CDialogXPStyle();
    CDialogXPStyle(UINT templateId, CWnd* parent);
    CDialogXPStyle(LPCWSTR templateName, CWnd* parent);
    ~CDialogXPStyle() override;

    // A dialog that shows tabs answers its tab control.
    virtual CTabCtrl* GetTabCtrl() { return nullptr; }
    BOOL OnInitDialog() override;

    // In place of the placeholder control (a null caption takes the placeholder's text).
    void AddDropContainer(LPCWSTR caption, UINT placeholderId, bool hasButton, bool expanded, bool framed);
    // Once all containers are added: inner and free controls, order and gaps, the
    // collapsed ones folded, the flat look applied.
    void InitDropContainers();
    void ClearContainers();
    void Drop(UINT containerId);
    void UnDrop(UINT containerId);
    bool IsDrop(UINT containerId) const;
    void EnableDropContainer(UINT containerId, bool enable);
    void SetDropContainerCaption(UINT containerId, LPCWSTR text);
    // At once while the container is open; while folded only what the next opening shows.
    void SetControlVisible(UINT containerId, UINT controlId, bool show);
    // The index of the container holding the control, -1 when none.
    int GetDropOwner(UINT controlId) const;

    void EnableStoring(bool storing) { m_storing = storing; }
    void EnableStoringSize(bool storing) { m_storing_size = storing; }
    void SetChangeableSize(bool changeable) { m_changeable_size = changeable; }
    bool IsChangeableSize() const { return m_changeable_size; }
    bool IsPlaced() const { return m_is_placed; }

    void CorrectStyles(CWnd* window);
    COLORREF GetColorOfPoint(CPoint& point) override;

    void OnSize(UINT type, int cx, int cy);
    LRESULT OnPrint(WPARAM dc, LPARAM flags);

    const std::vector<CDropContainerInfo>& GetContainers() const { return m_containers; }
    const std::map<UINT, CFreeControlInfo>& GetFreeControls() const { return m_free_controls; }
    UINT GetFirstTabId() const { return m_first_tab_id; }
    // The key of the placement record and of the help contexts.
    UINT GetDialogId() const { return m_nIDHelp; }

    // Restacks containers and free controls; the containers call it after every change.
    void _OnDropped();
    // Counted by the containers while they collect their controls.
    CFreeControlInfo& FreeControlEntry(UINT id) { return m_free_controls[id]; }

    // The program's help file: "help\Corvan.chm" in the folder of the program's module.
    static CString HelpFilePath();

    static inline bool m_is_flat_buttons = true;
    static inline bool m_is_using_gradient = true;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnMouseMove(UINT flags, CPoint point);
    void OnDestroy();
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnHelpInfo(HELPINFO* info);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    // Tool pages keep their focus where the tool box puts it.
    virtual bool IsToolPage() const { return false; }
    DECLARE_MESSAGE_MAP()

    void _OrderContainers();
    CDropContainer* FindContainer(UINT containerId) const;

    std::vector<CDropContainerInfo> m_containers;
    std::map<UINT, CFreeControlInfo> m_free_controls;
    bool m_changeable_size = true;
    bool m_is_placed = false;
    bool m_storing = true;
    bool m_storing_size = false;
    UINT m_first_tab_id = 0;
};
