#pragma once
// The docked draft page of the tooling's draft step: which cavity sides are analysed, the
// draft and vertical angles, the reference height of the drafting, the four marking
// buttons (one pressed at a time, or none) and what the views show of the analysis.
#include <cstdint>
#include <functional>

#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace ToolingDesign {

// The page's rules, apart from its window.
struct DraftPageRules {
    // The type goes to the draft unless it is its type already; `send` tells the view's
    // marking. Whether anything changed.
    static bool HandMarkingType(MToolingDraft& draft, int32_t type, const IToolingDraftPage* caller,
                                const std::function<void(int32_t)>& send);
    // Internal units rounded half away from zero, or the smallest 32-bit value when unused.
    static int32_t ReferenceHeight(bool used, float millimetres);
    // A cavity side that exists with a mesh and is chosen.
    static bool CanAnalyse(const MToolingDraft& draft);
};

class CToolPageMouldDraft : public CDockToolPage, public IToolingDraftPage {
public:
    enum {
        IDD = 499,
        IDC_MARK_1 = 3342,
        IDC_MARK_2 = 3336,
        IDC_MARK_3 = 3337,
        IDC_MARK_4 = 3344,
        IDC_MARK = 3338,
        IDC_CLEAR_MARKS = 1378,
        IDC_MARK_PARAMETERS = 3341,
        IDC_LOWER = 3340,
        IDC_UPPER = 3339,
        IDC_SIDE_SET = 1063,
        IDC_SIDE_CLEAR = 1064,
        IDC_DRAFT_ANGLE = 3343,
        IDC_VERTICAL_ANGLE = 1374,
        IDC_USE_REFERENCE = 3402,
        IDC_REFERENCE_HEIGHT = 1375,
        IDC_APPLY_ANALYSE = 1026,
        IDC_DRAFT_CAVITIES = 3357,
        IDC_CHECK_FIT = 1027,
        IDC_ANALYSE = 1028,
        IDC_DISPLAY_1 = 3345,
        IDC_DISPLAY_2 = 1380,
        IDC_DISPLAY_3 = 1397,
        IDC_DISPLAY_4 = 3486,
    };
    static constexpr UINT kSheetCommand = 38296;
    static constexpr UINT kNoSide = 35502, kAnalysing = 34776, kDrafting = 34777, kNoWalls = 34794,
                          kWallsWouldCross = 34795;
    static constexpr UINT kMarkingButtons[4] = {IDC_MARK_1, IDC_MARK_2, IDC_MARK_3, IDC_MARK_4};

    CToolPageMouldDraft();
    ~CToolPageMouldDraft() override;
    static CToolPageMouldDraft* Instance();

    // False for none; otherwise the page shows the draft's values.
    bool AttachDraft(MToolingDraft* draft);
    MToolingDraft* Draft() const { return m_draft; }
    // The tooling module has it; it is usable in its draft step.
    bool IsToolpageOffered() const override;
    bool IsToolpageAvailable() const override;
    void DraftTypeChanged(int32_t type) override;

    float draftAngle = 0.5f, verticalAngle = 0.5f, referenceHeight = 100;
    int useReferenceHeight = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnMarkingButton(UINT id);
    void OnCommandButton(UINT id);
    void OnSideCheck(UINT id);
    void OnDisplayCheck(UINT id);
    void OnUseReference();
    void OnEditChanged(UINT id);
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void Synchronise();
    bool ReadEdits();
    void ShowEdits();
    void ApplyReferenceHeight();
    void ApplyVerticalAngle();
    void ApplyAndAnalyse();
    // The chosen cavities' walls leant by the draft angle, about the reference height when
    // one is used; an angle of 0 drafts nothing.
    void DraftCavities();
    void Refresh(bool fit);
    void SendMarking(int32_t type);

    MToolingDraft* m_draft = nullptr;
    bool m_verticalChanged = false, m_referenceChanged = false;
    bool m_showing = false;
    MEdit m_edits[3];
};

} // namespace ToolingDesign
