#pragma once
// What every fix-wizard page is made of: the result row (check box, state icon, value and
// label), the page base with its description box, fix and update buttons, group frames and
// the hyperlink for a fix's one-line result, and the empty separator page.
#include <memory>
#include <vector>

#include "guicontrols/buttons/MButtonBitmap.h"
#include "guicontrols/skin/Statics.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/fix/FixWizardInterfaces.h"

class CGridLayout;
class CGridItem;

namespace Corvan::Fix {
constexpr COLORREF kUnknownValueColour = 0xA5A5A5;
constexpr UINT kDescriptionEdit = 5800, kDescriptionGroup = 5801, kItemsGroup = 5802, kUpdateButton = 5803,
               kFixGroup = 5804, kFixButton = 5805, kResultLink = 5806, kOptionsGroup = 5807, kGoToRecommended = 5808;
// The wizard's text of the id from the language library (through the resource chain).
CString FixWizardText(unsigned id);
// The layout over the window's client area less 2 pixels on every side, every window it
// holds moved in one batch.
void FitLayoutToClient(CWnd& window, CGridLayout& layout);
} // namespace Corvan::Fix

// A static with its own text and background colours, answered to the reflected
// control-colour message.
class CColorStatic : public CStatic {
public:
    CColorStatic();
    void SetColors(COLORREF text, COLORREF background);
    COLORREF GetTextColor() const { return m_text; }

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_text;
    COLORREF m_background;
    CBrush m_brush;
};

// One result row. The value's text is what the row holds: GetValue reads it back.
class CAnalysisItem {
public:
    // The state icon: 0 unknown, 1 a problem, 2 good, drawn from a 16 x 16 strip.
    class CStaticEx : public CStatic {
    public:
        void SetImage(int index);
        int GetImage() const { return m_image; }
        CImageList m_images;

    protected:
        void OnPaint();
        DECLARE_MESSAGE_MAP()

    private:
        int m_image = 0;
    };

    // The windows are made at once; false from IsCreated when one could not be.
    CAnalysisItem(LPCWSTR label, UINT baseId, CWnd* page, int threshold, bool checked);
    ~CAnalysisItem();
    CAnalysisItem(const CAnalysisItem&) = delete;
    CAnalysisItem& operator=(const CAnalysisItem&) = delete;

    bool IsCreated() const { return m_created; }
    // -1 shows no count (the last number stays shown but counts as not held).
    void SetValue(int n);
    // The shown number; -1 for an empty text.
    int GetValue() const;
    bool IsChecked() const;
    void ShowState();
    void ShowBold();
    // Light and grey, whatever the row holds: a row whose parent is switched off.
    void ShowLight();
    bool HasValue() const { return m_hasValue; }
    bool IsStale() const { return m_stale; }
    bool IsBold() const { return m_bold; }
    // Counts above it show the problem icon, counts up to it the good one.
    void SetThreshold(int threshold) { m_threshold = threshold; }

    CFont m_lightFont;
    CFont m_boldFont;
    CButton m_checkBox;
    CStaticEx m_stateIcon;
    CColorStatic m_valueText;
    CHyperStatic m_label;

private:
    void ShowValue(bool bold, COLORREF colour);

    int m_threshold;
    bool m_hasValue = false;
    bool m_stale = true;
    bool m_bold = false;
    bool m_created = false;
};

// The base of every page.
class CDlgFixWizardPageImpl : public CDialogCorvan {
public:
    explicit CDlgFixWizardPageImpl(IFixWizard* wizard);
    ~CDlgFixWizardPageImpl() override;

    virtual UINT GetTemplateId() = 0;
    virtual unsigned GetDescriptionId() { return 0; }
    virtual void GetItemTextIds(std::vector<unsigned>& /*ids*/) {}
    virtual bool HasFixGroup() { return false; }
    virtual bool HasOptionsGroup() { return false; }
    virtual void Layout(bool apply);
    virtual void SetWizardState(int state);
    virtual int GetWizardState();
    virtual void Fix() {}
    virtual void Update() {}
    virtual void OnUnitChanged() {}
    virtual bool AddOwnDropContainers() { return false; }
    virtual bool CreateControls();
    // The page window with the wizard as parent, then Activate, the layout and the
    // controls' values; false (and no window) when the page could not be made whole.
    virtual bool CreatePage(CWnd* parent);
    virtual unsigned GetTitleId() { return 0; }
    virtual int GetKey() = 0;
    virtual CorvanCore::Part* GetCurrentPart();
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Refresh() {}
    virtual CWnd* GetWindow() { return this; }
    virtual void SetGridSize(float) {}
    virtual void SetStitchTolerance(float) {}
    virtual void SetStitchIterations(int) {}
    virtual void SetStitchToleranceOfPage(float) {}
    virtual unsigned GetDescriptionState() { return m_descriptionId; }

    // What tests and derived pages read.
    bool IsInitialised() const { return m_initialised; }
    const std::vector<std::unique_ptr<CAnalysisItem>>& GetItems() const { return m_items; }
    int GetFixRunCount() const { return m_fixRunCount; }
    void CountFixRun() { ++m_fixRunCount; }
    // Shows the text of the id in the description box and makes it the page's state.
    void SetDescription(unsigned id);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Esc closes the wizard, not the page.
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    void OnDestroy();
    void OnFixButton() { Fix(); }
    void OnUpdateButton() { Update(); }
    void OnGoToRecommended();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A tooltip's text from the string of the control's id, after its first line feed.
    bool AnswerToolTip(NMHDR* header);
    void ApplyLayout();
    DECLARE_MESSAGE_MAP()

    bool m_initialised = false;
    bool m_dropContainersReady = false;
    std::vector<std::unique_ptr<CAnalysisItem>> m_items;
    std::unique_ptr<CFont> m_font;
    std::unique_ptr<CButton> m_descriptionGroup;
    std::unique_ptr<CButton> m_itemsGroup;
    std::unique_ptr<MButtonBitmap> m_updateButton;
    std::unique_ptr<CButton> m_fixGroup;
    std::unique_ptr<CButton> m_optionsGroup;
    std::unique_ptr<MButtonBitmap> m_fixButton;
    std::unique_ptr<CHyperStatic> m_resultLink;
    std::unique_ptr<IFixWizard> m_wizard;
    std::unique_ptr<CEdit> m_description;
    std::unique_ptr<CGridLayout> m_layout;
    CGridItem* m_contentRow = nullptr;
    int m_fixRunCount = 0;
    unsigned m_descriptionId;
    HCURSOR m_arrowCursor = nullptr;
    HCURSOR m_handCursor = nullptr;
};

// The empty page between groups of pages in the list.
class CDlgFixWizardPageSeparatorImpl : public CDlgFixWizardPageImpl {
public:
    static constexpr UINT kTemplate = 4972;
    explicit CDlgFixWizardPageSeparatorImpl(int key) : CDlgFixWizardPageImpl(nullptr), m_key(key) {}
    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return m_key; }
    CorvanCore::Part* GetCurrentPart() override { return nullptr; }
    void Activate() override {}
    void Deactivate() override {}

private:
    int m_key;
};

namespace Corvan::Fix {
// Null when the page could not be allocated.
CDlgFixWizardPage* CreateSeparatorPage(int key);
} // namespace Corvan::Fix
