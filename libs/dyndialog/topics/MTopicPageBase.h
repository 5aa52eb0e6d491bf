#pragma once
// The model of a topic page: topics (expandable headings, possibly nested) holding rows of
// value controls, the page-wide fonts, colours and column widths, control ids, the selected
// control and the one being edited, and the cell geometry of every row. Topics and controls
// are owned by the page and named by handles that stay valid until the page goes.
#include <utility>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/topics/MControl.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/AfxControls.h"

class WDC;

namespace MControls {

class HVN_DYNDIALOG_API MTopic : public MControl {
public:
    explicit MTopic(MTopicPageBase* page);
    ~MTopic() override;
    MTopic(const MTopic&) = delete;
    MTopic& operator=(const MTopic&) = delete;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // A topic's flags reach its own controls.
    void SetRemoved(bool removed) override;
    void SetReadOnly(bool readOnly) override;
    // Also places the expand box in the middle of the margin, shifted by the indent.
    void SetTopBottom(long top, long bottom) override;
    // A press on the topic's image button tells the page.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void SetIndent(long indent) override { m_topicIndent = indent; }
    long GetIndent() const override { return m_topicIndent; }
    // The button images: a strip of cells from the PNG resource; false (and no image) when
    // it cannot be loaded.
    virtual bool SetPNGImage(const CString& resourceName, CSize cellSize, int index);

    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    const CRect& GetExpandBox() const { return m_expandBox; }
    std::vector<IControl*>& Controls() { return m_controls; }
    const std::vector<IControl*>& Controls() const { return m_controls; }
    std::vector<MTopic*>& SubTopics() { return m_subTopics; }
    const std::vector<MTopic*>& SubTopics() const { return m_subTopics; }
    const CGuiImage* GetImage() const { return m_image; }
    CSize GetCellSize() const { return m_cellSize; }
    int GetImageIndex() const { return m_imageIndex; }

private:
    bool m_expanded = false;
    CRect m_expandBox;
    std::vector<IControl*> m_controls;
    std::vector<MTopic*> m_subTopics;
    long m_topicIndent = 0;
    CGuiImage* m_image = nullptr;
    CSize m_cellSize;
    int m_imageIndex = 0;
};

} // namespace MControls

class HVN_DYNDIALOG_API MTopicPageBase : public CWnd, public IControlNotify {
public:
    using IControl = MControls::IControl;
    using MTopic = MControls::MTopic;

    struct MSettings {
        enum TreeStructureLineType : int32_t {
            TreeStructureLineNone = 0,
            TreeStructureLineDotted = 1,
            TreeStructureLineSolid = 2,
        };
    };

    static constexpr unsigned kFixedControlId = 1001;

    MTopicPageBase();
    ~MTopicPageBase() override;
    MTopicPageBase(const MTopicPageBase&) = delete;
    MTopicPageBase& operator=(const MTopicPageBase&) = delete;

    // The page as child window id of the parent, with its label tool tips.
    bool Create(const CWnd* parent, unsigned long id);
    // For the parent's background erase: leaves the page's rectangle alone.
    void OnParentEraseBkgnd(CDC* dc);
    // Releases every topic and control (an open editor is closed first).
    void Destroy();
    // Deletes the topic's sub-topics, depth first, with their controls; the topic stays.
    void DestroySubTopics(MTopic* topic);

    TopicHandle AddTopic(const CString& label, bool expanded);
    TopicHandle AddTopic(TopicHandle parent, const CString& label, bool expanded);
    // Shows or hides the topic's own controls (sub-topics keep their states); nothing is told.
    void Expand(TopicHandle topic, bool expand);
    bool IsExpanded(TopicHandle topic) const;
    bool SetPNGImage(TopicHandle topic, const CString& resourceName, CSize cellSize, int index);
    void Remove(TopicHandle topic);
    void Restore(TopicHandle topic);
    // Removing the selected control selects nothing first (and tells the owner).
    void Remove(ControlHandle control);
    void Restore(ControlHandle control);
    bool IsVisible(ControlHandle control) const { return control->IsVisible(); }
    bool IsRemoved(ControlHandle control) const { return control->IsRemoved(); }
    bool IsReadOnly(ControlHandle control) const { return control->IsReadOnly(); }
    void SetReadOnly(ControlHandle control, bool readOnly);
    void SetLabel(ControlHandle control, const CString& label);
    const CString& GetLabel(ControlHandle control) const { return control->GetLabel(); }
    void SetControlColorText(ControlHandle control, COLORREF colour);
    void SetControlColorBack(ControlHandle control, COLORREF colour);

    void Select(ControlHandle control) { _SelectControl(control.Get()); }
    bool IsSelected(ControlHandle control) const { return IsSelected(control.Get()); }
    bool IsSelected(const IControl* control) const { return control && control == m_selected; }
    ControlHandle GetSelectedControl() const { return ControlHandle(m_selected); }
    bool IsActive(const IControl* control) const { return control && control == m_active; }
    void SetStillActive(IControl* control) { m_active = control; }

    void SetTopicFont(CFont* font);
    CFont* GetTopicFont() const { return m_topicFont; }
    void SetControlFont(CFont* font);
    CFont* GetControlFont() const { return m_controlFont; }
    void SetTopicColorText(COLORREF c) { m_topicText = c; }
    COLORREF GetTopicColorText() const { return m_topicText; }
    void SetTopicColorBack(COLORREF c) { m_topicBack = c; }
    COLORREF GetTopicColorBack() const { return m_topicBack; }
    void SetControlColorText(COLORREF c) { m_controlText = c; }
    COLORREF GetControlColorText() const { return m_controlText; }
    void SetControlColorBack(COLORREF c) { m_controlBack = c; }
    COLORREF GetControlColorBack() const { return m_controlBack; }
    void SetSelectedColorText(COLORREF c) { m_selectedText = c; }
    COLORREF GetSelectedColorText() const { return m_selectedText; }
    void SetSelectedColorBack(COLORREF c) { m_selectedBack = c; }
    COLORREF GetSelectedColorBack() const { return m_selectedBack; }
    void SetReadOnlyColorText(COLORREF c) { m_readOnlyText = c; }
    COLORREF GetReadOnlyColorText() const { return m_readOnlyText; }
    void SetReadOnlyColorBack(COLORREF c) { m_readOnlyBack = c; }
    COLORREF GetReadOnlyColorBack() const { return m_readOnlyBack; }
    void SetBackgroundColor(COLORREF c) { m_background = c; }
    COLORREF GetBackgroundColor() const { return m_background; }
    void SetTreeStructureLineType(MSettings::TreeStructureLineType type) { m_treeLineType = type; }
    MSettings::TreeStructureLineType GetTreeStructureLineType() const { return m_treeLineType; }
    void SetTreeStructureLineColor(COLORREF c) { m_treeLineColour = c; }
    COLORREF GetTreeStructureLineColor() const { return m_treeLineColour; }
    void SetUnitsColumnWidth(int width) { m_unitsWidth = width; }
    int GetUnitsColumnWidth() const { return m_unitsWidth; }
    void SetEnableLabelToolTips(bool on) { m_labelToolTips = on; }

    int GetDefaultItemHeight() const { return m_rowHeight; }
    int GetMarginColumnWidth() const { return m_rowHeight; }
    int GetLabelColumnWidth() const { return m_labelWidth; }
    int GetLeadingSpace() const { return m_leadingSpace; }
    void GetRectMargin(const IControl* control, CRect& rect) const;
    void GetRectLabel(const IControl* control, CRect& rect) const;
    void GetRectLabelFromHandle(TopicHandle topic, CRect& rect) const { GetRectLabel(topic.Get(), rect); }
    void GetRectControl(const IControl* control, CRect& rect) const;
    void GetRectUnits(const IControl* control, CRect& rect) const;

    // 1002 first, then 1003...; windows of their own take these, the shared editors 1001.
    unsigned GetNextFreeControlID() { return ++m_idCounter; }
    unsigned GetFixedControlID() const { return kFixedControlId; }
    void InvalidateLayout();
    // The control's row; the whole page when its height changed since the last layout.
    void InvalidateControl(const IControl* control);
    void InvalidateControl(ControlHandle control) { InvalidateControl(control.Get()); }
    void InvalidateControl(const IControl* control, CRect rect);
    bool IsLayoutValid() const { return m_layoutValid; }

    // Moves the selection to the next control (Tab, Right, Down) or the previous one (any
    // other key), opening the editor of an editable control it lands on; past either end
    // the focus leaves the page. Always true.
    bool OnTraverseControls(UINT key, bool shift, bool control);
    // The editor window that is done (wParam) closes when it is the active control's.
    LRESULT OnStopTracking(WPARAM window, LPARAM control);
    // Opens the control's editor from the program; false for a read-only control.
    bool SetToFocus(ControlHandle control);
    // Wheel scrolling, mouse relays to the tool tips, traversal and Space before dispatch.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    using TopicIterator = std::vector<MTopic*>::const_iterator;

    // Draws one control row: label and units cells, then the control in its value cell.
    virtual void _DrawControl(CDC& dc, const IControl* control) const;
    virtual void _PostStopTracking() {}
    virtual void OnTopicButtonClicked() {}

public:
    virtual void OnActivatePage() {}

protected:
    ControlHandle _AddControl(IControl* control, const CString& label);
    MTopic* _GetLastTopic() const { return m_topics.back(); }
    IControl* _GetLastControl() const { return m_controls.back(); }
    void _SetTreeStructureLines(bool on) { m_topLevelTreeLines = on; }
    bool _HasTreeStructureLines() const { return m_topLevelTreeLines; }
    // Fonts from the parent window, colours from the system's.
    void _SetDefaultSettings();
    // Row height from the topic font's "8j", made even; leading space half of it.
    void _UpdateSettings();

    IControl* _GetControlAt(CPoint& point);
    IControl* _GetControlAtSubTopic(CPoint& point, MTopic* topic);
    void _SelectControl(IControl* control);
    void _SelectControlAt(CPoint point);
    bool _OnTraverseControls(UINT key, bool shift, bool control);
    void _EnsureVisible(IControl* control);
    bool _StartTracking(IControl* control, UINT message, CPoint point, bool label);
    void _StopTracking();
    IControl* _GetNextControl(bool forward) const;

    // Rows for every visible topic and control, from the scroll origin down; once per change.
    void _RecalcLayout();
    void _RecalcLayoutSubTopics(MTopic* topic, CRect& cursor);
    // The content's height: every topic row H + 2, every control its height + 2.
    int _GetTotalHeight() const;
    int _GetTotalHeightOfSubTopics(const MTopic* topic) const;
    // The scroll bar exactly when the content is taller than the client less its insets.
    void _UpdateScrollRanges();
    void _DoScroll(UINT bar, UINT code, UINT position);
    // Positive: towards the content's top.
    void _DoScroll(long delta);
    const IControl* _DrawSubTopics(CDC& dc, const MTopic* topic);
    void _DrawSeparatorsAndRounding(CDC& dc, const std::vector<std::pair<int, IControl*>>& rows);
    void _DrawTreeStructureLines(CDC& dc, TopicIterator topic, TopicIterator end);
    void _DrawTreeStructureLinesForSubtopic(CDC& dc, TopicIterator topic, TopicIterator end);

    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    LRESULT OnPrintClient(WPARAM hdc, LPARAM);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()

    int m_rowHeight = 0;
    int m_labelWidth = 150;
    int m_unitsWidth = 0;
    int m_leadingSpace = 0;
    bool m_layoutValid = false;
    bool m_topLevelTreeLines = false;
    uint32_t m_idCounter = kFixedControlId;
    CRect m_client;
    IControl* m_selected = nullptr;
    IControl* m_active = nullptr;
    std::vector<MTopic*> m_topics;
    std::vector<IControl*> m_controls;
    CPoint m_lastMouse;
    CPoint m_origin;
    COLORREF m_background = 0;
    CFont* m_topicFont = nullptr;
    COLORREF m_topicText = 0;
    COLORREF m_topicBack = 0;
    CFont* m_controlFont = nullptr;
    COLORREF m_controlText = 0;
    COLORREF m_controlBack = 0;
    COLORREF m_readOnlyText = 0;
    COLORREF m_readOnlyBack = 0;
    COLORREF m_selectedText = 0;
    COLORREF m_selectedBack = 0;
    MSettings::TreeStructureLineType m_treeLineType = MSettings::TreeStructureLineDotted;
    COLORREF m_treeLineColour = RGB(128, 128, 128);
    MTopic* m_lastTopic = nullptr;
    bool m_labelToolTips = false;
    WDC* m_buffer = nullptr;
    CToolTipCtrl m_toolTip;
    uint32_t m_toolCount = 0;

private:
    void _PrintClient(CDC& dc);
    int TopicsHeight(const std::vector<MTopic*>& topics) const;
    void LayOutTopic(MTopic* topic, CRect& cursor);
    const IControl* DrawBlock(CDC& dc, const MTopic* topic, long blockTop);
    void DrawTreeLines(CDC& dc, TopicIterator topic, TopicIterator end);
    bool InValueColumn(const IControl* control, CPoint point) const;
    IControl* HitIn(const std::vector<MTopic*>& topics, CPoint& point);
    void ToggleTopic(MTopic* topic);
    friend class MControls::MTopic;
    void SetDefaultColours();
    void InvalidateAll();
    static void DeleteTopic(MTopic* topic);
};
