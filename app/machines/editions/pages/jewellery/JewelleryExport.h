#pragma once
// The jewellery line's platform export: a dialog that saves the job and collects the settings
// for the Tallowby printer software (Formsmith, an outside program found through the uninstall
// entries of the registry). Handing the platform to that program is not in this program: the
// dialog saves the job file, and says so when only the printer software was asked for.
#include <memory>
#include <string>
#include <vector>

#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

namespace Corvan::Editions {

inline constexpr unsigned kJewelleryExportTemplate = 1376, kJewelleryExportPageTemplate = 1375;
inline constexpr unsigned kNoPrinterSoftwareText = 40834, kOwnConfigurationWarningText = 40816,
                          kManualNotOpenedText = 40835, kSliceFilterText = 40836,
                          kConfigurationFilterText = 40837;
inline constexpr int kExportGroup = 5580, kExportOk = 1321, kExportHelp = 57670;
inline constexpr int kSaveJobCheck = 6541, kJobPathEdit = 6542, kSlicePathEdit = 6543, kLayerCombo = 6544,
                     kBrowseJob = 6545, kBrowseSlice = 6546, kOwnConfigurationCheck = 6547, kThirdCheck = 6548,
                     kBrowseConfiguration = 6549, kConfigurationEdit = 6550, kManualButton = 6551,
                     kOptionNone = 6555, kOptionSlice = 6556;

// The layer thicknesses offered, in millimetres as "%.6f", after an empty entry.
std::vector<std::wstring> LayerThicknessTexts();
// The printer software's own configuration for a thickness text: "m" and the text from its
// third character on, in the folder "tallowby" of the program folder.
std::wstring BuiltInConfigurationFile(const std::wstring& programFolder, const std::wstring& thickness);
// The printer software's program from the first uninstall entry whose name begins with
// "Formsmith"; false without one or when its file is not there.
bool FindOutsideProgram(std::wstring& path);

// What the page's controls can do from its choices.
struct ExportChoices {
    bool saveJob = true;
    bool hasJobPath = false;
    bool programFound = false;
    int option = 0;     // 0 or 1
    int thickness = -1; // the list's index; 0 is the empty entry
    bool ownConfiguration = false;
    bool hasConfigurationFile = false;
    bool hasSlicePath = false;
};
struct ExportEnabling {
    bool jobFile, options, thickness, thirdCheck, ownConfiguration, sliceFile, configurationFile, ok;
};
ExportEnabling EnablingFor(const ExportChoices& choices);

class CDlgJewelryExportPlatformChild final : public CGradientTabDialog {
public:
    explicit CDlgJewelryExportPlatformChild(CWnd* parent);
    BOOL OnInitDialog() override;
    // The export step behind OK: true when the dialog may end.
    bool Export();
    ExportChoices Choices() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadControls();
    void WriteControls();
    void UpdateControls();
    void TakeConfigurationText();
    void BrowseJob();
    void BrowseSlice();
    void BrowseConfiguration();

    std::wstring m_jobPath, m_jobFolder, m_slicePath, m_sliceFolder;
    std::wstring m_configurationFile, m_configurationText, m_configurationFolder;
    std::wstring m_thicknessText;
    int m_thickness = -1;
    std::wstring m_programFolder;
    bool m_saveJob = true, m_ownConfiguration = false, m_third = false;
    int m_option = 0;
    bool m_programFound = false;
    std::wstring m_program;
    bool m_jobChosen = false;
    bool m_writing = false;
};

class CDlgJewelryExportPlatformImpl final : public CDialogCorvan {
public:
    explicit CDlgJewelryExportPlatformImpl(CWnd* parent);
    ~CDlgJewelryExportPlatformImpl() override;
    BOOL OnInitDialog() override;

protected:
    // Enter in the page is the OK button.
    void OnOK() override { ExportAndEnd(); }
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ExportAndEnd();
    std::unique_ptr<CDlgJewelryExportPlatformChild> m_child;
};

// Runs the export dialog modally over the parent; its modal result.
INT_PTR RunJewelleryExportDialog(CWnd* parent);

} // namespace Corvan::Editions
