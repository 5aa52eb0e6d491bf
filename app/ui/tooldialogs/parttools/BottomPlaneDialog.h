#pragma once
// The bottom-plane tool's window: the user picks a plane on a part in the view (the
// plane-marking mode's bottom-plane kind), chooses whether that face or its opposite ends at
// the bottom and how the turned parts are placed in height, and applies the rotation to
// the selected parts as one undoable step. The tolerances of the picking and the choices
// are kept in the preferences, or in an edition front end's own copy while it runs the tool.
#include <cstdint>
#include <string>

#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/mouse/marking/MarkPlane.h"

class CDlgBottomPlane : public CDialogCorvan, public IBottomPlaneDialog {
public:
    static constexpr UINT kTemplate = 269;
    static constexpr UINT kPickPlane = 1269, kPlaneFirst = 5878, kPlaneSecond = 5879, kApply = 1321,
                          kPositioning = 2944, kSurfaceTolerance = 3338, kAngleDeviation = 5938, kUnitText = 2494,
                          kPicture = 5584, kGroupOptions = 5915, kGroupPlacement = 5916;
    static constexpr UINT kPictureFirst = 1210, kPictureSecond = 1211;
    static constexpr int kPlaneMode = 5;
    static constexpr const wchar_t* kOperationsChapter = L"CAD_Operations/Bottom_Plane";
    static constexpr const wchar_t* kSettingsChapter = L"Dialog_Settings/Bottom_Plane";
    static constexpr const wchar_t* kPlacementSection = L"BottomPlane";

    explicit CDlgBottomPlane(CWnd* parent = nullptr);
    ~CDlgBottomPlane() override;

    // The dialog's own values; the limits, the flags and the text are carried along for
    // the plane-marking mode.
    float firstLimit = 0.1f;
    float secondLimit = 1000.0f;
    std::wstring text;
    double plane[4] = {0, 0, 0, 0};
    int firstFlag = 0;
    int positioning = 1; // 0 none, 1 keep the bottom's height, 2 translate, 3 machine height
    int planeChoice = 1; // 1: the picked face ends at the bottom, facing down
    int lastFlag = 0;
    double surfaceTolerance = 10.0; // the user's unit
    double angleDeviation = 10.0;   // degrees

    bool IsPicked() const { return m_picked; }
    UINT GetShownPicture() const { return m_shownPicture; }
    // Reads and checks the edits and radio buttons and stores the tolerances and the
    // positioning in the preferences; false, with the range message shown, for a value out
    // of range.
    bool StoreValues();
    // The shown values from the preferences, or from the front end's copy while one keeps
    // it.
    void ReloadValues();
    // What is loaded and stored through the main window.
    BottomPlaneParameters Settings() const;

    void PrepareIndication(BottomPlaneRecord& record) override;
    void ReceivePlane(const BottomPlaneRecord& record) override;

    // The selected parts are turned when a plane was picked; the choices are saved either way.
    // False when a value is out of range.
    bool Apply();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnPickPlane();
    void OnPlaneChoice();
    void OnApplyClicked();
    void OnDestroy();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPicture();
    bool Inches() const;

    bool m_picked = false;
    CorvanCore::Part* m_pickedPart = nullptr;
    UINT m_shownPicture = 0;
    CTransparentImage m_picture;
    CBitmap m_pictures[2];
};
