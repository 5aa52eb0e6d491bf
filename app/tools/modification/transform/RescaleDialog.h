#pragma once
// The rescale tool's modal dialog: factors typed (Factor tab), derived from a size change of
// the one selected part (Size tab), taken from a named factor of the library (Library tab)
// or from a length of the selection's box or a measurement matched to a typed length (Match
// tab: one made before, or one measured in the view while the pick button hands the main
// window over); about each part's own centre or a common one. Its block goes to
// `OperationRescale`.
#include <cstdint>
#include <string>
#include <vector>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/ItemInterfaces.h"
#include "tools/modification/transform/RescaleValues.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore
namespace Measure {
class RPMeasurement;
}
class CDlgRescale;

// The length a measurement offers the Match tab (internal units) or the message saying why
// it offers none: a point-to-point distance counts when both points lie on one of the
// selected parts, a circle by its radius (twice that when it shows a diameter).
struct MeasuredLength {
    double length = 0;
    UINT problem = 0;
};
inline constexpr UINT kMeasuredOnTwoParts = 38790, kMeasuredOutsideSelection = 38791, kNoMeasuredLength = 38800;
MeasuredLength LengthOfMeasurement(const Measure::RPMeasurement* measurement,
                                   const std::vector<CorvanCore::Part*>& selected);
// The measurement the Match tab takes: the data set's one selected measurement, else its
// newest point-to-point distance or circle; null when it has none.
const Measure::RPMeasurement* MeasurementToMatch(const CorvanCore::DataSet* set);

// A page: its control notifications go to the dialog.
class CDlgRescalePage : public CGradientTabDialog {
public:
    CDlgRescalePage(CDlgRescale& owner, UINT templateId) : CGradientTabDialog(templateId, nullptr), m_owner(owner) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CDlgRescale& m_owner;
};

class CDlgRescale : public CDialogCorvan, public DialogWithLog, public MListener {
public:
    static constexpr UINT kTemplate = 4979, kTabs = 1451;
    enum Page : int { kFactorPage = 0, kSizePage = 1, kLibraryPage = 2, kMatchPage = 3 };
    static constexpr UINT kPageTemplates[4] = {5022, 5023, 5024, 5566};
    static constexpr UINT kPageCaptions[4] = {34473, 37045, 37046, 38798};
    static constexpr UINT kCentreEdits[3] = {1374, 1375, 1376}, kCentreLabels[3] = {3214, 3215, 3216},
                          kCentreUnits[3] = {3210, 3209, 3208};
    static constexpr UINT kAroundOwnCentre = 3211, kKeepZ = 4120, kUniform = 3366;
    static constexpr UINT kFactorEdits[3] = {1167, 1168, 1169}, kFactorLabels[3] = {3367, 3368, 3369};
    static constexpr UINT kChangeEdits[3] = {1170, 1171, 1172}, kChangeLabels[3] = {3370, 3371, 3372},
                          kChangeUnits[3] = {3373, 3374, 3375}, kSizeFrame = 3992;
    static constexpr UINT kLibraryList = 1342, kLibraryFactors[3] = {1377, 1378, 1379}, kLibraryManager = 5227,
                          kLibraryLabel = 5271;
    static constexpr UINT kMatchTarget = 38771, kMatchUnit = 6226, kMatchReference = 38773, kMatchPick = 38774;
    static constexpr UINT kMatchAxes[4] = {38775, 38776, 38777, 38778};
    static constexpr UINT kNoReference = 38800, kTargetNotPositive = 38799, kNoLibraryEntry = 40546;
    static constexpr UINT kEditSelectCommand = 32847, kTakePickMessage = WM_APP + 0x2A1,
                          kCheckPartsMessage = WM_APP + 0x2A2;
    // Factors at or below 0 turn parts inside out or flat: said before the operation refuses.
    static constexpr UINT kFactorsNotPositive = 40547, kLibraryManagerCaption = 36717;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Rescale_Part";
    // The pages' pictures: the factor and size pages' sign, and on the match page what the
    // reference is (no choice, the X, Y or Z size, a measurement; Japanese products show
    // their own first and last).
    static constexpr UINT kScalePicture = 5273, kMatchPicture = 38772;
    static constexpr UINT kMatchPictures[5] = {1143, 1144, 1145, 1146, 1147};
    static constexpr UINT kJapaneseNoChoicePicture = 1538, kJapaneseMeasuredPicture = 1536;
    // The match page's picture for axis 0 to 2, 3 (a measurement) or -1 (nothing chosen).
    static UINT MatchPictureOf(int axis, bool japanese);
    static void SetJapanesePictures(bool japanese);

    explicit CDlgRescale(CWnd* parent = nullptr);
    ~CDlgRescale() override;

    // The parts' count and the extents of their union box.
    void SetSelection(const std::vector<CorvanCore::Part*>& parts);
    OperationRescaleParameters BuildParameters();
    int GetActivePage() const { return m_page; }
    // The pick button's hand-over: the main window takes the input until a measurement
    // arrives or the user comes back to this dialog.
    bool IsPicking() const { return m_picking; }
    void OnNotify(INotification* notification) override;
    void SelectPage(int page);
    void OnPageCommand(UINT id, UINT code);

    RescaleValues values;
    double centre[3] = {0, 0, 0};
    int aroundOwnCentre = 1;
    int keepZ = 1;
    std::wstring factorName;
    double matchTarget = 0;
    // Internal units; 0 without one.
    double matchReference = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CDlgRescalePage& Page(int page) { return *m_pages[page]; }
    void UpdateEnabling();
    // Every page's edits from the values (the typed edit's own text is left alone).
    void WriteValues(UINT typing = 0);
    void FillLibrary();
    void ApplyLibraryEntry(int index);
    // The manager run over the library, then the list filled again with the entry at the
    // same position applied (factors 1 when the library is empty).
    void RunLibraryManager();
    // 0 to 2 a size of the selection's box, 3 a measurement (MeasurementToMatch).
    void TakeMatchAxis(int axis);
    // The reference's text and the target's enabling, then the factors.
    void ShowMatchReference();
    void UpdateMatch();
    void StartPicking();
    void EndPicking();
    // The newest distance or circle measured since picking began, taken or refused.
    void TakePickedMeasurement();
    bool ReadNumber(CWnd& page, UINT id, double& value) const;
    void ShowMatchPicture(int axis);

    CGradientTabCtrl m_tabs;
    CBitmap m_scaleBitmap;
    CBitmap m_matchBitmaps[5];
    std::vector<std::unique_ptr<CDlgRescalePage>> m_pages;
    int m_page = 0;
    bool m_updating = false;
    CorvanCore::IntegerBox m_box;
    std::vector<CorvanCore::Part*> m_parts;
    bool m_picking = false;
    HWND m_handedOver = nullptr;
    bool m_evaluationPosted = false;
    // The measurements there before picking began: only a new one is a pick.
    std::vector<const void*> m_knownMeasurements;
};

// The document's command: the dialog over the selected parts; on OK the block to run.
bool RunRescaleDialog(const std::vector<CorvanCore::Part*>& parts, OperationRescaleParameters& parameters);
