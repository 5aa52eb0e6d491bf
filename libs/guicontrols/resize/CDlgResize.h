#pragma once
// The base of the resizable dialogs: controls bound to anchors follow the dialog's size
// (the resize logic), splitters between bound panes can be dragged, the dialog cannot be
// made smaller than it was created, a sizing grip shows while it has a sizing border, and
// its position, size and show state can be kept in the application's profile ("Left",
// "Right", "Top", "Bottom" and "State" of a section), written when it is cancelled and
// when it is destroyed, restored right after it is initialised.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/resize/ResizeTargetWnd.h"
#include "guicontrols/resize/WCtrlSizing.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class HVN_GUI_API CDlgResize : public CDialog {
public:
    using EGripType = CResizeParams::EGripType;
    using EBindType = CResizeParams::EBindType;

    CDlgResize();
    explicit CDlgResize(UINT templateId, CWnd* parent = nullptr);
    explicit CDlgResize(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDlgResize() override;

    // Bindings; each returns the binding's index, -1 when a window is missing (an
    // identifier that names no child of the dialog).
    int BindTo(HWND child, EGripType childGrip, HWND parent, EGripType parentGrip, EBindType type,
               CSize move = CSize(0, 0));
    int BindTo(HWND child, EGripType childGrip, CWnd* parent, EGripType parentGrip, EBindType type,
               CSize move = CSize(0, 0));
    int BindToByID(UINT childId, EGripType childGrip, HWND parent, EGripType parentGrip, EBindType type,
                   CSize move = CSize(0, 0));
    int BindToByID(UINT childId, EGripType childGrip, CWnd* parent, EGripType parentGrip, EBindType type,
                   CSize move = CSize(0, 0));
    int BindToPanel(HWND child, EGripType childGrip, MResizeTargetWnd* panel, EGripType panelGrip, EBindType type,
                    CSize move = CSize(0, 0));
    int BindToPanelByID(UINT childId, EGripType childGrip, MResizeTargetWnd* panel, EGripType panelGrip,
                        EBindType type, CSize move = CSize(0, 0));
    int BindPanelTo(MResizeTargetWnd* panel, EGripType panelGrip, HWND parent, EGripType parentGrip, EBindType type,
                    CSize move = CSize(0, 0));
    int BindPanelTo(MResizeTargetWnd* panel, EGripType panelGrip, CWnd* parent, EGripType parentGrip,
                    EBindType type, CSize move = CSize(0, 0));
    // An invisible panel at a rectangle of the client area, to anchor other bindings to.
    MResizeTargetWnd* CreatePanel(const CRect& clientRect);

    void Bind() { m_resizer.BindAll(); }
    void AdjustControls();
    // Null for an index past the bindings.
    ResizeLogic::MResizeParams* GetRParams(int index) const { return m_resizer.GetResizeParam(index); }
    bool SetupVerticalSplitter(int upper, int lower);
    bool SetupHorizontalSplitter(int left, int right);
    // 1 over a gap to a bottom neighbour, 3 over one to a right neighbour, else 0; the
    // binding is set whenever the point hits one (inside a bound control too).
    int IsMouseInSplitter(ResizeLogic::MResizeParams*& binding, CPoint clientPoint);

    void MoveControls(CSize offset);
    void MoveControl(CSize offset, CWnd* control);
    // Disables every enabled child and remembers it; EnableControls enables them again.
    void DisableControls();
    void EnableControls();

    int GetResizing() const { return m_resizing; }
    void SetResizing(int mode) { m_resizing = mode; }

    // Keeps the placement in the section (on only for a true switch and a section).
    void KeepWindowPlacement(bool keep, LPCWSTR section);
    // Keeps it in "Dlgs\<kind>.<name>\Pos\Auto\" of the name, by default the template's
    // (a dialog from an in-memory template has no name and keeps nothing).
    void KeepWindowPlacementAuto(bool keep, LPCWSTR name = nullptr);
    bool KeepsWindowPlacement() const { return m_keepPlacement; }
    const CString& GetPlacementSection() const { return m_section; }
    // "Left", "Right", "Top", "Bottom" of the section. Saving writes all four and is true
    // when all were written; loading changes only the fields found and is true when all were.
    static bool SaveLoadRectInRegistry(CRect& rect, LPCWSTR section, bool save);

    INT_PTR DoModal() override;
    // True while its own modal loop runs.
    bool IsModalRun() const { return m_modalRun; }
    BOOL OnInitDialog() override;

    static constexpr UINT IDD_DUMMY_DIALOG = 123;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnShowWindow(BOOL show, UINT status);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

    void _AdjustControls(int width, int height) { m_resizer.AdjustAll(width, height); }
    void _ClearBindArray() { m_resizer.UnbindAll(); }
    // "Dlgs\%c.%s\" of the name (kind "#" for a numeric identifier, "N" for a text), then
    // the subsection with "/" as "\" and a closing "\".
    static CString& _GetRegistryPath(CString& path, LPCWSTR name, LPCWSTR subsection);
    void _SaveWindowPosAndState();
    void _RestoreWindowPosAndState();
    // Moves the rectangle (never resizing it) until its centre lies on the primary screen.
    static void _AssureWindowVisible(WINDOWPLACEMENT& placement);
    static HCURSOR _SetStandardCursor(LPCWSTR cursor);

    DECLARE_MESSAGE_MAP()

private:
    void ShowGripWhenSizable();

    bool m_keepPlacement = false;
    CString m_section;
    int m_splitterState = 0;
    int m_lastCoordinate = 0;
    ResizeLogic::MResizeParams* m_dragged = nullptr;
    MResizeTargetPackWnd m_pack;
    ResizeLogic::MResizer m_resizer{&m_pack};
    CRect m_minRect;
    std::vector<int> m_disabled;
    int m_resizing = 0;
    bool m_modalRun = false;
    WCtrlSizing m_grip;
};
