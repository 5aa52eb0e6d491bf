#pragma once
// The platform export's modal dialog: the project path proposed from the export folder and
// the project-name template, a read-only summary of what the machine's export settings will
// do, the machine's pages opened on a private copy, and the path checked on OK.
#include <string>

#include "machines/MSAXMachine.h"
#include "tools/creation/export/TalbrookDataHolder.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgExportPlatform : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 5479;
    static constexpr UINT kPath = 1376, kBrowse = 3426, kSaveAsProject = 6694, kPathLabel = 6705, kGroup = 6701;
    // Buttons opening the machine's pages: platform, supports, export, slicing, the slice format.
    static constexpr UINT kPageButtons[4] = {4158, 6689, 6690, 6692};
    static constexpr UINT kPageCaptions[4] = {37326, 37113, 37111, 37112};
    static constexpr UINT kFormatPage = 6691;
    // The summary rows, each with the label text it starts with.
    static constexpr UINT kSummary[7] = {6688, 6693, 6695, 6702, 6703, 206, 5716};
    static constexpr UINT kSummaryLabels[7] = {1426, 1427, 1429, 1430, 1431, 1430, 1431};
    static constexpr UINT kFormatSummary = 6704;
    static constexpr UINT kYes = 34083, kNo = 34084;
    static constexpr UINT kBadFolder = 1601, kBadTitle = 2249, kTooLong = 2235;
    // The machine connector's rows (slice format 43): into its folder, send on, its settings,
    // its machines, its folder (in the path's place) and the project name.
    static constexpr UINT kIntoFolder = 6696, kSend = 6697, kConnectorSettings = 6698, kConnectorList = 6699,
                          kConnectorFolder = 6708, kProjectName = 960, kProjectNameLabel = 6709;

    CDlgExportPlatform(const MSAXMachine& machine, CWnd* parent = nullptr);

    // After OK: the folder the part files go to, the project's full path, the edited machine.
    std::wstring GetFolder() const;
    std::wstring GetPath() const;
    bool IsConnectorShown() const { return m_connectorShown; }
    const MSAXMachine& GetMachine() const { return m_machine; }

    // The summary line of a row and the slice format's text id (0: none), for the machine.
    static std::wstring SummaryText(const MSAXMachine& machine, int row);
    static UINT SliceFormatText(const MSAXMachine& machine);
    // 0 when OK may close with the path; else the message that says what is wrong with it.
    static UINT CheckPath(const std::wstring& path);
    // The proposed project name: the expanded template, "Untitled" when empty, the extension.
    static std::wstring ProposedName(const std::wstring& machineName);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSummary();
    // Shows the connector's rows or the path edit, moving the rows below and the window's
    // bottom by one row.
    void Layout();
    void RefillConnectorList();
    void UpdateEnabling();
    void OnBrowse();
    void OpenPage(UINT caption);

    MSAXMachine m_machine;
    std::wstring m_folder;
    std::wstring m_path;
    std::wstring m_projectName;
    bool m_connectorShown = true; // the template holds the connector's rows
    int m_rowHeight = 0;
};

namespace ExportPlatform {
// The project-name template's keywords (%year, %month, %day, %counter, %user, %machine,
// %project) replaced; the machine name is the one given, else the active machine's.
std::wstring ExpandProjectNameTemplate(const std::wstring& pattern, const std::wstring& machineName);
} // namespace ExportPlatform
