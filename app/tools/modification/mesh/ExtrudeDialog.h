#pragma once
// The extrude tool: the marked triangles of the selected parts lifted by an offset along a
// direction, typed or picked from the model (an edge, mouse mode 43, or a triangle's normal,
// mouse mode 44), with one of three ways of joining them to the part. Modeless in the
// frame's extrude slot; OK runs `OperationExtrude` and hides, Cancel hides without saving.
#include <cstdint>

#include "guicontrols/skin/CGradientTabCtrl.h"
// The operation shells hold meshes by value of their owners.
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/OperationShells.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class CDlgExtrude : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 824;
    static constexpr UINT kOffsetLabel = 5918, kOffset = 1317, kOffsetUnit = 1318;
    static constexpr UINT kConnectionLabel = 5919, kConnection[3] = {5649, 5650, 5651}, kConnectionText = 5915;
    static constexpr UINT kTabs = 1451, kTabCaptions[3] = {35605, 35606, 35607};
    static constexpr UINT kDirectionLabels[3] = {5285, 5286, 5287}, kDirection[3] = {1319, 1320, 1321};
    static constexpr UINT kPick = 1349, kTakeReference = 3404;
    static constexpr UINT kNoParts = 36009, kNoMarkedTriangles = 333, kConnectionTexts = 35610;
    static constexpr int kLineMode = 43, kTriangleMode = 44;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Extrude";

    explicit CDlgExtrude(CWnd* parent = nullptr);
    ~CDlgExtrude() override;
    BOOL Create(CWnd* parent);

    float offset = 0;
    int connection = 2;
    int directionMode = 1; // 1 typed (tab 0), 3 an edge (tab 1), 2 a triangle's normal (tab 2)
    float direction[3] = {1, 0, 0};
    // What a picking mode delivered; command 3404 takes it into the direction.
    float reference[3] = {1, 0, 0};

    // Hides the pages' differences, ends a picking mode, selects the mode's tab.
    void ShowDirectionPage(int mode);
    // The tab of a direction mode and back.
    static int TabOfMode(int mode) { return mode == 3 ? 1 : mode == 2 ? 2 : 0; }
    static int ModeOfTab(int tab) { return tab == 1 ? 3 : tab == 2 ? 2 : 1; }
    // The accepted offsets in the user unit: +-1e9 internal units.
    static float OffsetLimit();
    // The active picking mode (43 or 44), or 0.
    static int ActivePickingMode();
    static void EndPickingMode();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void OnPick();
    void OnTakeReference();
    void OnConnection(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowConnectionText();
    CGradientTabCtrl m_tabs;
    MEditUnit m_offsetEdit{true, false};
    MStaticUnit m_offsetUnit{L"{unit}"};
};
