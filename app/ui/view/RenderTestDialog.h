#pragma once
// "Render Test": runs the view's render benchmark on request, shows every result since the
// program started and appends them to a semicolon-separated text file.
#include <memory>
#include <string>
#include <vector>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/GridLayout.h"
#include "guicontrols/resize/WCtrlSizing.h"
#include "platform/mfc/AfxControls.h"
#include "ui/view/RenderTest.h"

class CCorvanView;
class MCtrlReport;

class CDlgRenderTest : public CDialogDynamic {
public:
    static constexpr UINT kReport = 1000, kPerform = 1001, kAppend = 1002, kExit = 1003, kClear = 1004;

    explicit CDlgRenderTest(CCorvanView* view, CWnd* parent = nullptr);
    ~CDlgRenderTest() override;

    MCtrlReport* GetReport() const { return m_report.get(); }

protected:
    BOOL _InitControls() override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnPerformTest();
    void OnAppendToFile();
    void OnClear();
    void OnExit();
    DECLARE_MESSAGE_MAP()

private:
    void FillTable();
    void Layout();

    CCorvanView* m_view;
    std::unique_ptr<MCtrlReport> m_report;
    CButton m_buttons[4];
    WCtrlSizing m_sizing;
    CGridLayout m_layout;
};

// The header line and one line per result, each ending with a line feed; false (nothing
// written) when the file cannot be opened for appending.
bool AppendRenderTestResults(const std::wstring& path, const std::vector<RenderTestResult>& results);
