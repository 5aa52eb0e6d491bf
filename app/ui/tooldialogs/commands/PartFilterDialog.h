#pragma once
// The small-part filter's dialog: the scope (selected or all parts of the active data set),
// one tab per criterion (surface area, volume, number of triangles) over one shared page
// that is relabelled for the shown tab, and the text that describes the run for the
// operation log and the platform history. The removal itself is the document's command.
#include <cstdint>
#include <string>

#include "guicontrols/input/MEdit.h"
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace DocumentHooks {
struct PartFilterValues;
}

class CDlgPartFilter;

// The page inside the tab control; it exchanges the threshold of the criterion it serves.
class CDlgPartFilterTab : public CGradientTabDialog, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1238;
    static constexpr UINT kTitle = 4947, kValueLabel = 5673, kValue = 5672, kComparison = 5671, kAreaUnit = 4526,
                          kVolumeUnit = 4531, kAreaNote = 5693, kVolumeNote = 5692;
    static constexpr UINT kTitleText = 37140, kAreaText = 34599, kVolumeText = 34382, kTrianglesText = 34383;
    static constexpr UINT kAreaSuffix = 40575, kVolumeSuffix = 40576;

    explicit CDlgPartFilterTab(CDlgPartFilter& owner);
    ~CDlgPartFilterTab() override;

    // Labels, unit labels and the edit's kind for criterion 0 (area), 1 (volume) or 2
    // (triangles).
    void Relabel(int criterion);
    int GetCriterion() const { return m_criterion; }
    // The page's lines of the run's description.
    std::wstring PageLogText();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void WriteLog() override;

private:
    CDlgPartFilter& m_owner;
    int m_criterion = 0;
    MEdit m_value{MEdit::eDecimal};
    MStaticUnitSquared m_areaUnit{L"{unit}\u00B2"};
    MStaticUnitCubed m_volumeUnit{L"{unit}\u00B3"};
    bool m_attached = false;
};

class CDlgPartFilter : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 762;
    static constexpr UINT kTabs = 1451, kPicture = 5274, kDropContainer = 5293, kScopeLabel = 6155,
                          kSelectedParts = 6156, kAllParts = 6157;
    static constexpr UINT kTabTexts[3] = {34599, 34382, 36437};
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Part_Filter";

    explicit CDlgPartFilter(CWnd* parent = nullptr);
    ~CDlgPartFilter() override;

    // The chosen values after OK; the thresholds are in the user unit.
    void GetValues(DocumentHooks::PartFilterValues& values) const;

    int32_t triangleThreshold = 0;
    float areaThreshold = 0.0f;
    float volumeThreshold = 0.0f;
    int scope = 0;
    int criterion = 0;
    std::wstring logText;

    CDlgPartFilterTab& GetPage() { return m_page; }
    CTransparentImage& GetPicture() { return m_picture; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Both dialog and page; false when a value was refused.
    bool TakeValues();
    void ShowValues();

    CDlgPartFilterTab m_page;
    CGradientTabCtrl m_tabs;
    CTransparentImage m_picture{CTransparentImage::kWhite};
};
