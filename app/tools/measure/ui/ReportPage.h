#pragma once
// The measurement report page: the last five report templates used, newest first, a browse
// button that adds one, the template editing command and the button that makes the report
// of the active view from the chosen template. The list is kept in the measurement
// preferences when a report is made. Making the report and the template chooser are the
// report engine's, which fills the services at start-up; without an engine the browse and
// create buttons stay greyed. A greyed create button names why in its tooltip.
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace Measure {

struct ReportTemplateServices {
    // The chosen template's path; false on cancel.
    std::function<bool(std::wstring& path)> chooseTemplate;
    // Makes the report of the active view from the template; false when it failed.
    std::function<bool(const std::wstring& templatePath)> generate;
    // Why no report can be made now (for the active view); empty when one can.
    std::function<std::wstring()> createBlocked;
};
ReportTemplateServices& GetReportTemplateServices();

class CToolPageMeasureReport : public CDockToolPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Report";
    static constexpr UINT kTemplate = 4977;
    static constexpr UINT kTemplates = 5895, kBrowse = 5815, kEdit = 5816, kCreate = 5817;
    // The main frame's template editing command.
    static constexpr UINT kEditTemplateCommand = 33677;
    static constexpr size_t kMostTemplates = 5;

    CToolPageMeasureReport();

    BOOL OnInitDialog() override;
    void OnUpdateCmdUI() override;
    bool IsToolpageAvailable() const override { return true; }

    // The chosen path first in the list, the oldest dropped past five.
    void AddTemplate(const std::wstring& path);
    void OnBrowse();
    void OnEditTemplate();
    // The chosen template's report; the list into the preferences.
    bool OnCreateReport();
    // Why the create button is greyed; empty while it is enabled.
    const std::wstring& GetCreateReason() const { return m_createReason; }

    const std::vector<std::wstring>& GetFolders() const { return m_folders; }
    std::vector<std::wstring> GetNames() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    CComboBox m_templates;
    // Entry i: the folder of the template at combo index i.
    std::vector<std::wstring> m_folders;
    std::wstring m_createReason;
    CToolTipCtrl m_tips;
};

} // namespace Measure
