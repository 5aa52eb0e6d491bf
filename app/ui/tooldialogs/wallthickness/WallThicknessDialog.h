#pragma once
// The settings of the wall-thickness analysis: the band (thinner than, thicker than, between
// or outside two values), refinement and colouring, loaded from the active machine when it
// has one and from the settings otherwise; and the colours of the three kinds of results.
#include <cstdint>
#include <functional>
#include <string>

#include "guicontrols/buttons/MButtonColor.h"
#include "platform/win/Types.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/tooldialogs/wallthickness/WallThicknessAnalysis.h"

class MSaxMachineWTA;

class CDlgWallThicknessAnalysisColors : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1402;
    static constexpr UINT kThinner = 6430, kThicker = 1391, kBetween = 1392;
    static constexpr const wchar_t* kChapter = L"Visualisation/Colors/Stl";

    explicit CDlgWallThicknessAnalysisColors(CWnd* parent = nullptr);

    // As the buttons hold them, red in the lowest byte.
    COLORREF colours[3] = {};
    // The buttons in the order of the colours; each shows its colour and edits it.
    MButtonColor& GetButton(size_t i) { return m_buttons[i]; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    MButtonColor m_buttons[3];
};

class CDlgWallThicknessAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1351;
    static constexpr UINT kThinnerRadio = 5966, kThickerRadio = 5967, kBetweenRadio = 5968, kOutsideRadio = 5970;
    static constexpr UINT kThinner = 5972, kThicker = 5973, kBetweenMin = 5974, kBetweenMax = 5975,
                          kOutsideMin = 5976, kOutsideMax = 5977, kRefine = 5964, kUseColour = 5965,
                          kFilter = 5978, kIterations = 1379, kMaxEdge = 5980, kWallAngle = 1375,
                          kMachineProperties = 32773, kColours = 32779, kFoldOutBand = 5513, kFoldOutRefine = 5514;
    static constexpr UINT kNegative = 41420, kMinimumAboveMaximum = 41421, kBadWallAngle = 41422,
                          kNegativeIterations = 41423;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Wall_Thickness";
    enum Type : int { kThinnerThan = 0, kThickerThan = 1, kBetweenTwo = 2, kOutsideTwo = 3 };

    explicit CDlgWallThicknessAnalysis(CWnd* parent = nullptr);

    // Lengths in the user unit.
    double thinnerThan = 0.5, thickerThan = 10.0, betweenMin = 0.5, betweenMax = 10.0, outsideMin = 0.5,
           outsideMax = 10.0, filterDistance = 0.1, maximumEdge = 5.0, wallAngle = 60.0;
    int type = kThinnerThan;
    bool refine = false, useColour = false;
    int iterations = 3;
    // The band after OK, in the user unit.
    double bandMinimum = 0.0, bandMaximum = 0.0;
    bool outside = false;

    void LoadSettings() override;
    void SaveSettings() override;
    void LoadFromMachine(const MSaxMachineWTA& machine);
    // The operation's block from the band and the fields, lengths in internal units.
    WallThicknessParameters BuildParameters() const;
    // The labelled values of the chosen type and options, one per line.
    std::wstring GetLogText() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnControlClicked();
    void OnColours();
    void OnMachineProperties();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyEnabling();
    bool Refuse(UINT message, UINT control);
    bool Validate();
    bool m_fromMachine = false;
};

namespace WallThickness {
// The command: the dialog over the selected parts of the active data set, then the analysis
// as one undo step and its areas into the results window. False when cancelled or failed.
bool RunAnalysisCommand(CWnd* parent);
// Where the command shows its areas: the frame's results window, made when missing.
void SetResultsWindowProvider(std::function<CDlgWallThicknessResults*()> provider);
// The command's slot in the document, filled at start-up.
void RegisterWallThicknessCommand();
} // namespace WallThickness
