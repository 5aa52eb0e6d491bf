#pragma once
// A collapsible group of a CDialogXPStyle dialog: it takes the place, id and text of a
// placeholder control, holds the controls lying inside it, and is open (full height, its
// controls shown) or folded (a 40-pixel strip with its caption, its controls hidden); the
// dialog restacks after every change. It paints the gradient of the flat look and tells
// transparent controls the colour under them. Without a drop button it is a plain gradient
// background.
#include <vector>

#include "ui/controlkit/dialogs/CDialogXPStyle.h"
#include "guicontrols/buttons/MButtonBitmap.h"
#include "guicontrols/skin/GuiDrawLayer.h"
#include "platform/mfc/AfxGdi.h"

struct CInnerControl {
    UINT m_id = 0;
    int m_offset = 0; // from the container's top to the control's top
    bool m_visible = false;
};

class CDropContainer : public CWnd, public CCalculatorPointsColor {
public:
    static constexpr UINT kButtonId = 101;
    static constexpr UINT kCaptionId = 102;
    static constexpr int kCollapsedHeight = 40;
    static constexpr COLORREF kOutside = RGB(255, 0, 0);

    CDropContainer() = default;
    ~CDropContainer() override;

    BOOL Create(LPCWSTR caption, UINT placeholderId, CDialogXPStyle* owner, bool framed, bool hasButton, bool expanded);
    void Drop();
    void Undrop();
    bool IsDrop() const { return m_expanded; }
    // Collects the inner controls (and counts the owner's free controls).
    void Init();
    bool IsControlMy(UINT id) const;
    // The first inner control whose window holds the screen point, else 0.
    UINT HitTestForHelp(CPoint screenPoint) const;
    void ChangedSizeParent(int width, int height);
    void EnableVertSize(bool enable) { m_vert_size = enable; }
    bool IsEnableVertSize() const { return m_vert_size; }
    void SetHidden(bool hidden);
    bool IsHidden() const { return m_hidden; }
    bool HasButton() const { return m_has_button; }
    int GetFullHeight() const { return m_full_height; }
    int GetCollapsedHeight() const { return m_collapsed_height; }
    const std::vector<CInnerControl>& GetInnerControls() const { return m_inner; }
    std::vector<CInnerControl>& InnerControls() { return m_inner; }
    MButtonBitmap& GetDropButton() { return m_button; }
    CStatic& GetCaption() { return m_caption; }

    COLORREF GetColorOfPoint(CPoint& point) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnMouseMove(UINT flags, CPoint point);

    static void SetDropIcon(UINT id) { m_resources_drop_icon_id = id; }
    static UINT GetDropIcon() { return m_resources_drop_icon_id; }

    // One child of the owner: collecting records it (or counts it as free); both passes
    // put an inner one just behind the container.
    void _AddMyItem(CWnd* child, bool collecting);
    void _UpdateMyControls();

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClicked();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnWindowPosChanging(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    void PrepareGradient(HDC reference);
    void SetOwnerHeightBy(int delta);
    void UpdateButtonImage();

    CDialogXPStyle* m_owner = nullptr;
    std::vector<CInnerControl> m_inner;
    MButtonBitmap m_button;
    CStatic m_caption;
    int m_full_height = 0;
    int m_collapsed_height = kCollapsedHeight;
    bool m_has_button = false;
    bool m_expanded = true;
    bool m_framed = false;
    bool m_follows_width = true;
    CBrush m_brush;
    bool m_vert_size = false;
    CGradient m_gradient;
    bool m_hidden = false;
    int m_hidden_height = 0;

    static inline UINT m_resources_drop_icon_id = 0;
};
