#pragma once
// The Kyvern tray container's setting pages: the build parameters (the machine's model
// material and build style), the bottom plane of the selected parts, the view's pick and
// place while the page is current, and the merge of the selected parts with its warning.
// The choices they make are plain functions here, so that the pages only show them.
#include <cstdint>
#include <deque>
#include <vector>

#include "machines/blocks/MSAXMachineKyvernParameters.h"
#include "machines/editions/pages/subpages/SubPageDialog.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/mouse/marking/MarkPlane.h"

namespace Corvan::Editions {

inline constexpr int kKyvernMaterialList = 5895, kKyvernStyle0 = 5875, kKyvernStyle1 = 5876, kKyvernStatusIcon = 5767;
inline constexpr int kBottomPlaneFirst = 5875, kBottomPlaneSecond = 5876, kBottomPlanePick = 5815;
// The picture of each choice; one shows at a time.
inline constexpr int kBottomPlaneFirstPicture = 5274, kBottomPlaneSecondPicture = 5275;
inline constexpr unsigned kMergeWarningTemplate = 1362;
inline constexpr int kMergeWarningDontShow = 5855;
inline constexpr unsigned kStyleNotAllowedText = 37393, kMaterialStyleSwitchedText = 37396,
                          kGlossyMaterialQuestion = 37395, kMatteMaterialQuestion = 37432, kMergeStatusText = 37480,
                          kMergingStatusText = 37481, kMergeCollisionQuestion = 37482, kMergeCollisionCaption = 34476;

using KyvernMaterials = MSAXMachineKyvernBuildParams::Materials;

// The position in the whole list of the offered material at `offered`; -1 when there is none.
int32_t FullMaterialIndex(const KyvernMaterials& materials, int32_t offered);

// Whether a material allows a build style (0 or 1); none allows a style outside these.
bool MaterialAllowsStyle(const MKyvernMaterialsParams& material, int32_t style);

// The style the radios end at for the material, and which radios stay enabled: a style the
// material does not allow moves to the other one.
struct StyleChoice {
    int32_t style;
    bool style0Enabled;
    bool style1Enabled;
};
StyleChoice ChooseStyle(const MKyvernMaterialsParams& material, int32_t style);

// The question a material's required surface quality asks about the parts on the tray (or,
// without parts, about the preferred quality): 0 for none.
unsigned QualityQuestion(int32_t requiredQuality, const std::vector<int32_t>& partQualities, int32_t preferredQuality);

class CDlgKyvernSubBuildParameters final : public SubPageDialog {
public:
    CDlgKyvernSubBuildParameters(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override {}
    void Refresh() override { Reenter(); }

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillMaterials();
    // The material of the list's selection; null without one.
    const MKyvernMaterialsParams* SelectedMaterial(int32_t* fullIndex = nullptr) const;
    void UpdateStyleRadios();
    void ShowStyle();
    int32_t ReadStyle() const;
    void StyleClicked(int32_t style);
    void MaterialChosen();

    CListBox m_list;
    int32_t m_style = 0;
};

// The bottom-plane tool in page form: the user picks a plane on a part, chooses whether the
// picked face or its opposite ends at the bottom, and Apply turns the selected parts. While
// the page is shown it is the plane-marking mode's dialog, so the picking takes its choice
// from the page and hands the picked plane to it. On the Kyvern tools dialog the page also
// opens the Kyvern module on its bottom-plane kind while it is shown (without the tray
// container) and closes it again when hidden; on the tray container it is one of the
// module's own pages.
class CDlgKyvernSubPageBottomPlane final : public SubPageDialog, public IBottomPlaneDialog {
public:
    CDlgKyvernSubPageBottomPlane(unsigned dialogTemplate, CWnd& container, bool onToolsDialog = false)
        : SubPageDialog(dialogTemplate, container), m_onToolsDialog(onToolsDialog)
    {
    }
    ~CDlgKyvernSubPageBottomPlane() override;
    void Apply() override;
    void Show(bool visible) override;
    void Close() override;

    void PrepareIndication(BottomPlaneRecord& record) override;
    void ReceivePlane(const BottomPlaneRecord& record) override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // 1: the picked face ends at the bottom, facing down; 0: its opposite does.
    int32_t FaceDown() const;
    void Unregister();
    // Opens the module on the page's kind as it shows, closes what it opened as it hides.
    void HostModule(bool shown);
    // The picture of the checked choice shows, the other hides.
    void ShowChoicePicture();

    bool m_onToolsDialog;
    bool m_hostsModule = false;
    CTransparentImage m_pictures[2]{CTransparentImage(RGB(255, 0, 255)), CTransparentImage(RGB(255, 0, 255))};
    CBitmap m_bitmaps[2];

    bool m_picked = false;
    double m_plane[4] = {0, 0, 0, 0};
    CorvanCore::Part* m_pickedPart = nullptr;
    bool m_registered = false;
};

// Unlike the light edition's page, a pick and place the user already ran goes on after the
// page is left.
class CDlgKyvernSubPickAndPlace final : public SubPageDialog {
public:
    CDlgKyvernSubPickAndPlace(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override {}
    void Show(bool visible) override;
    // Entering again would forget that the page started the mode it now finds running.
    void Refresh() override {}

protected:
    void OnEnter() override;
    void OnLeave() override;

private:
    bool m_startedMode = false;
};

class CDlgKyvernSubMerge final : public SubPageDialog {
public:
    CDlgKyvernSubMerge(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override;
    void Refresh() override
    {
        if (Entered())
            Reenter();
    }

protected:
    void OnEnter() override;
    void OnLeave() override;
};

// Shown before parts are merged; its check box stops it from being shown again.
class CDlgKyvernMergeWarning final : public CDialogCorvan {
public:
    explicit CDlgKyvernMergeWarning(CWnd* parent) : CDialogCorvan(kMergeWarningTemplate, parent) {}
    bool dontShowAgain = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Puts the system's information or warning icon beside a Kyvern page's status text.
void SetKyvernStatus(CWnd& page, unsigned text, bool warning);
void SetKyvernStatus(CWnd& page, const std::wstring& text, bool warning);

} // namespace Corvan::Editions
