#pragma once
// Checking every part of the active data set in one step: a progress window that shows
// only when the check outlasts its delay, and a report of how many parts need attention
// with a picture and the offer to read about fixing. Also the lightweight structures'
// parameters dialog.
#include <cstdint>
#include <functional>

#include "dyndialog/progress/CDlgProgress.h"
#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace CorvanCore {
class Part;
}

// What the pages above this module supply: whether a part needs fixing (the fix summary of
// the tool pages, which reads the mesh analyser's cached counts), the fix information page
// and the part information page. Filled at start-up; unset slots do nothing (no part then
// needs attention).
struct AnalysePartsServices {
    std::function<bool(CorvanCore::Part*)> needsAttention;
    std::function<void()> showFixInformationPage;
    std::function<void()> activatePartInformationPage;
};
AnalysePartsServices& GetAnalysePartsServices();

// A progress window hidden for its delay, shown by timer 1 if the work still runs then.
class CDlgProgressWithDelayShow : public CDlgProgress {
public:
    static constexpr UINT_PTR kTimer = 1;

    explicit CDlgProgressWithDelayShow(int32_t delaySeconds, CWnd* parent = nullptr);
    ~CDlgProgressWithDelayShow() override;

    // Visible at once only without a delay; false, and no timer, when the window cannot be made.
    bool Open(const wchar_t* text, CWnd* parent);
    // 0 while no timer runs.
    UINT_PTR GetRunningTimer() const { return m_timer; }

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_delay;
    UINT_PTR m_timer = 0;
};

class CDlgAnalyseParts : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 2253;
    static constexpr UINT kPicture = 7241, kHeadline = 7242, kCountText = 7243, kRestText = 7240, kHelp = 9,
                          kDropContainer = 7125;
    static constexpr UINT kFinePicture = 2254, kAttentionPicture = 2255;
    static constexpr UINT kProgressTitle = 1654, kProgressText = 7107, kPartProgress = 2123, kOnePartFine = 7237,
                          kOnePartNeedsAttention = 7238, kAllPartsFine = 7240, kOneOfManyNeedsAttention = 7239,
                          kReadAboutFixing = 7246;
    static constexpr int32_t kProgressDelay = 3;
    static constexpr uint32_t kCommand = 41513;

    explicit CDlgAnalyseParts(CWnd* parent = nullptr);
    ~CDlgAnalyseParts() override;

    // The command: the dialog without a parent, modal; enabled while the active data set
    // holds a part.
    static void RunCommand();
    static bool IsCommandEnabled();

    int32_t GetCheckedParts() const { return m_checked; }
    int32_t GetPartsNeedingAttention() const { return m_needing; }
    const CStaticBitmapSwitch& GetPicture() const { return m_picture; }
    // The progress window of the check while it runs; null otherwise.
    CDlgProgressWithDelayShow* GetProgress() const { return m_progress; }

protected:
    BOOL OnInitDialog() override;
    void OnHelpButton();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void AnalyseAllParts();
    void ShowResult();

    CStaticBitmapSwitch m_picture;
    CFont m_largeFont, m_boldFont;
    int32_t m_checked = 0, m_needing = 0;
    CDlgProgressWithDelayShow* m_progress = nullptr;
};

// The frame's analyse-parts command runs the dialog. Called at start-up.
void RegisterAnalysePartsCommand();

// A bold copy of the window's font; a point size of 0 or less keeps its height.
HFONT MakeBoldFont(CWnd& window, int pointSize);
// Sizes the window to its text in its own font and moves `follower` to its right edge on
// the same top line.
void FitWindowToText(CWnd& window, CWnd* follower);

// The two parameters of the selected parts' lightweight structures, in the user unit.
class DlgLightweightParameters : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 2149;
    static constexpr UINT kEdgeThickness = 7202, kAccuracy = 7203, kEdgeThicknessUnit = 7204, kAccuracyUnit = 7205,
                          kNotPositive = 2150;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Lightweight_Structures";

    explicit DlgLightweightParameters(CWnd* parent = nullptr);
    ~DlgLightweightParameters() override;

    // The settings of the current unit for values not set (below 0).
    void LoadSettings() override;

    double edgeThickness = -1.0;
    double accuracy = -1.0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    MEdit m_edits[2];
    bool m_attached = false;
};
