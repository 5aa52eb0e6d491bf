#pragma once
// The Office report commands of the 3D view and the measurement report page: the report from
// a chosen template (Word or Excel, by the template's extension), the choice of a report
// template, and the Office start template. One object per command, on the caller's stack.
#include <cstdint>
#include <functional>
#include <string>

class CCorvanView;
class ICorvanDoc;
class MPricoraData;

namespace CorvanCore {
class DataSet;
}

namespace reports {

class IDocGenPlainParser;

// The document parsers of the modules that bring their own (4 fixture design, 6 tooling
// quotation), in front of the loop parser chain they take over. An empty slot: the
// standard document parser answers, and the module's own tags stay as written.
struct ModuleReportParsers {
    std::function<IDocGenPlainParser*(IDocGenPlainParser* chain, CorvanCore::DataSet*, ICorvanDoc*)> fixture;
    std::function<IDocGenPlainParser*(IDocGenPlainParser* chain, CorvanCore::DataSet*, ICorvanDoc*)> tooling;
    // The tooling quotation's parser over a quotation read from its file (`path`), for the
    // comparison workbook's columns. Empty: only the standard document tags answer there.
    std::function<IDocGenPlainParser*(IDocGenPlainParser* chain, CorvanCore::DataSet*, MPricoraData&,
                                      const std::wstring& path)>
        toolingFile;
};
ModuleReportParsers& GetModuleReportParsers();

// Answers of the commands' file dialogs for tests and the automation: the chosen path, or
// false for cancel. Unset: the file dialogs.
struct ReportTemplateDialogs {
    std::function<bool(std::wstring& path)> chooseReportTemplate;
    std::function<bool(const std::wstring& proposed, std::wstring& path)> chooseStartTemplate;
    std::function<bool(std::wstring& folder)> chooseComparisonFolder;
    std::function<bool(std::wstring& folder)> chooseReportFolder;
};
ReportTemplateDialogs& GetReportTemplateDialogs();

// Puts the start templates that come with the program (the files of `from`) into the
// report-template folder `to` where it lacks them, as an installation would; a template the
// user already has there is never replaced. The number copied; -1 when `to` cannot be made.
int ProvideStartTemplates(const std::wstring& from, const std::wstring& to);
// From the program's "Templates" folder into the preferences' report-template folder.
void ProvideStartTemplates();

class WordReport {
public:
    enum : unsigned {
        kOfficeMissingText = 35023,
        kStartTitle = 35025,
        kOfficeMissingCaption = 35026,
        kReportTitle = 35027,
        kStartFilter = 35729,
        kReportFilter = 35730,
    };

    explicit WordReport(CCorvanView* view) : m_view(view) {}
    virtual ~WordReport() = default;

    void RunOfficeTemplate();
    bool ChooseReportTemplate(std::wstring& path);
    // Why no report can be made now: a report is of parts, so none without them; empty when
    // one can.
    std::wstring WhyNoReport() const;
    // True when the report was made and left for the user.
    bool GenerateReport(const std::wstring& templatePath);
    bool GenerateExcelReport(const std::wstring& templatePath);

    // The start template the module proposes: "start here HJ.dot" (4), "start here PE.dot"
    // (6), else "start here.dot".
    static std::wstring StartTemplateName(int32_t mode);
    // Word takes .dot, .dotx and .dotm (any case); every other template is Excel's.
    static bool IsWordTemplate(const std::wstring& path);
    // The path of the last report left for the user.
    const std::wstring& GetOutputPath() const { return m_output; }

private:
    void ShowOfficeMissing();
    CorvanCore::DataSet* DataSet() const;
    ICorvanDoc* Document() const;

    CCorvanView* m_view;
    std::wstring m_output;
};

// The tooling quotation's start-here workbook (the view's quotation spreadsheet commands): a
// workbook made from the template, kept in the per-user start-template folder under the next
// free "Start template", "Start template 1", ... name and handed to the opener. False with the
// failure's two parts when Excel refused.
struct StartHereFailure {
    std::wstring source;
    std::wstring description;
};
bool SpreadsheetProgramAvailable();
bool MakeStartHereWorkbook(const std::wstring& templatePath, std::wstring& made, StartHereFailure& failure);

// The tooling comparison workbook (the view's spreadsheet command from a chosen template):
// the user picks the folder of quotation files, the workbook is left for the user. False
// with the failure's two parts when it could not be made; false with none when the user
// cancelled the folder.
bool MakeToolingComparison(const std::wstring& templatePath, CorvanCore::DataSet* set, std::wstring& made,
                           StartHereFailure& failure);

// The quotation reports of a folder: the user picks a folder, and every tooling exchange
// file in it ("*.mte", then "*.mts") gets a report of its own from the Word template, over
// the quotation read from that file, left for the user under the template's next free
// number. The number of reports made; 0 when the user cancelled, the template is no Word
// template or the folder holds no such file (35398 tells the user so).
int MakeFolderReports(const std::wstring& templatePath, CorvanCore::DataSet* set);

// The module the reports are made for: 4 fixture design, 6 tooling quotation, else 0.
int32_t ReportApplicationMode();

} // namespace reports
