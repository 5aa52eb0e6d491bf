#pragma once
// The commands the application object handles itself (help and web pages, the about box,
// the preferences, the part-tag display switches, the moulded-part flag) and the small
// queries it answers for the frame and the tools (the Quillane printer software, whether a
// modeless tool dialog is open).
#include <cstdint>
#include <string>

#include "measure/items/PartTagDisplay.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Types.h"

class CCmdUI;

namespace Corvan {

// Command ids of the application object.
enum ApplicationCommand : UINT {
    ID_HELP_TUTORIAL = 32952,
    ID_HELP_ABOUT = 57664,
    ID_HELP_USER_COMMUNITY = 38249,
    ID_HELP_REPAIR_SERVICE = 33721,
    ID_OPTIONS_OPTIONS = 33809,
    ID_VIEW_TAG_INDEX = 32819,
    ID_VIEW_TAG_NAMES = 32850,
    ID_VIEW_TAG_PATHS = 40533,
    ID_TOOLING_MOULDED_PART = 172
};

// The addresses the help menu opens.
extern const wchar_t* const kMakerHomePage;
extern const wchar_t* const kUserCommunityPage;
extern const wchar_t* const kRepairServicePage;

void OpenTutorial();
// Through the system's opener; false when it could not open the address.
bool OpenWebPage(const wchar_t* address);
void OpenUserCommunityPage();
void OpenRepairServicePage();
// The preferences dialog on the page last closed with OK (preference
// "preferences_page_last_opened").
void OpenPreferences();
void SetMouldedPart();

// What the parts' tag annotations show: the measurements' own switches, which the tags
// read when drawn. The rebuild (installed at start-up) hears whether any tag is to be shown.
using PartTagDisplay = Measure::PartTagDisplay;
PartTagDisplay& GetPartTagDisplay();
void SetPartTagRebuild(void (*rebuild)(bool show));
void ToggleTagIndex();
void ToggleTagNames();
// Turning paths on tells once (message 40020) when a part of the active scene has no file.
void ToggleTagPaths();
// Enabled with a part in the active data set while a rebuild is installed, checked when
// the flag is on.
void UpdateTagToggle(CCmdUI* ui, bool on);

bool QuillaneSoftwareInstalled();
std::wstring QuillaneSoftwareFolder();

// The modeless tool dialogs whose open window refuses other commands.
enum class ToolDialog : int { TetrahedralShell = 0, Perforator = 1, PropGeneration = 2, Other = 3 };
// The slot where the dialog's Part keeps its window (null while closed).
HWND& ToolDialogWindow(ToolDialog dialog);
bool ToolDialogVisible();
bool TetrahedralShellDialogVisible();
bool PerforatorDialogVisible();

} // namespace Corvan

// The about box: product, version, converter, system and memory.
class CDlgAbout : public CDialog {
public:
    enum : int {
        IDD = 100,
        IDC_PICTURE = 5581,
        IDC_LINK = 4395,
        IDC_PRODUCT = 1050,
        IDC_SYSTEM = 1269,
        IDC_PROCESSOR = 1273,
        IDC_TOTAL_MEMORY = 1272,
        IDC_FREE_MEMORY = 1270,
        IDC_FREE_PAGEFILE = 1271
    };
    explicit CDlgAbout(CWnd* parent = nullptr);

    // The converter's version text; empty when it does not report one.
    static void SetConverterVersionSource(std::wstring (*source)());
    // "<MiB> <unit>", truncated.
    static CString FormatMemory(int64_t bytes);

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLinkClicked();
    DECLARE_MESSAGE_MAP()

private:
    HICON m_icons[2] = {nullptr, nullptr}; // the large and the small program icon
};

// The advice shown at start when the graphics card lacks hardware acceleration. Its
// never-show-again box counts after Cancel as well as after OK.
class CDlgHardwareAccelerationAdvise : public CDialog {
public:
    enum : int { IDD = 798, IDC_NEVER_AGAIN = 4678 };
    explicit CDlgHardwareAccelerationAdvise(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    int m_neverShowAgain = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
};

namespace Corvan {

// At start: when the stored renderer is one of the software ones, the advice is still wanted
// and the system's Direct3D renderer can run here, the advice shows. OK switches to it; the
// never-show-again box, left ticked after OK or Cancel, keeps it from showing again. Whether
// it was shown.
bool AdviseHardwareRenderer();

} // namespace Corvan
