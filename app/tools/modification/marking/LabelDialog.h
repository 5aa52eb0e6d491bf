#pragma once
// The label tool: a modeless window (one at a time) whose text page writes lines in a font
// and whose DXF page reads the closed polylines of a file into the document's label data.
// The outline is drawn over the view at its real size; the place buttons hand it to the
// label mouse mode (6) to be dragged. Apply and OK run the label step (kind 126) on the
// selected parts with the depth, direction and separate-part choice of the window; the
// values are kept in the "Label_Part" settings.
#include <cstdint>
#include <string>

#include "guicontrols/buttons/MButtonColor.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

class MLabelData;
class CDlgLabelTool;

// A page: its control notifications go to the window.
class CDlgLabelToolPage : public CGradientTabDialog {
public:
    CDlgLabelToolPage(CDlgLabelTool& owner, UINT templateId) : CGradientTabDialog(templateId, nullptr), m_owner(owner) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CDlgLabelTool& m_owner;
};

class CDlgLabelTool : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 601, kTextTemplate = 4964, kDxfTemplate = 4965;
    static constexpr UINT kTabs = 1019, kDepth = 3409, kDepthUnit = 3410, kDirection = 1063, kDirectionEngrave = 1064,
                          kMirror = 4523, kColour = 3781, kColourButton = 3782, kSeparate = 3991, kApply = 1026;
    // Text page.
    static constexpr UINT kText = 3408, kFontText = 3686, kHeight = 1376, kHeightUnit = 3678, kFont = 3657,
                          kAutoNames = 5855, kRemember = 5856, kInsertNames = 4987;
    // DXF page.
    static constexpr UINT kPath = 5164, kLoad = 5165, kScale = 5166, kApplyScale = 5167;
    // Both pages.
    static constexpr UINT kResetPosition = 3724, kPlace = 3682;
    static constexpr UINT kNoMarks = 34222, kBadEdges = 36036, kNoFont = 35583, kPathNotEnded = 34694,
                          kDxfFailed = 34485, kDxfEmpty = 36526, kDxfDamaged = 36425, kDxfTitle = 34453,
                          kDxfFilter = 35752, kApplyFailed = 40981, kBesideParts = 40982, kBesideFace = 50700;
    static constexpr int kLabelMode = 6;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Label_Part";

    // The label command: nothing without selected parts; a question on bad edges may stop
    // it. The one window, shown, or null.
    static CDlgLabelTool* Start(CWnd* parent);
    static CDlgLabelTool* Instance();

    // The page the window shows (0 text, 1 DXF).
    int Page() const { return m_page; }
    void SelectPage(int page);
    MLabelData& Label() { return *m_label; }
    // Runs the label step with the window's values; false when it did not run.
    bool RunOperation();

    void OnPageCommand(UINT id, UINT code);

protected:
    explicit CDlgLabelTool(MLabelData& label, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnTabChanged(NMHDR*, LRESULT* result);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void LoadSettings() override;
    void SaveSettings() override;
    void RebuildText();
    // 0 loaded; the reader's code otherwise, said unless `quiet`.
    int LoadDxf(bool quiet);
    void ApplyScale();
    void ChooseDxf();
    void EnablePlacing(bool on);
    void Place();
    void Finish(bool keepText);
    void ReplaceTextWithPartNames();
    std::wstring PageText(UINT id) const;
    std::wstring LogText() const;

    MLabelData* m_label;
    CTabCtrl m_tabs;
    CDlgLabelToolPage m_textPage;
    CDlgLabelToolPage m_dxfPage;
    MButtonColor m_colourButton;
    int m_page = 0;
    double m_lastScale = 100.0;
    bool m_dxfLoaded = false;
};
