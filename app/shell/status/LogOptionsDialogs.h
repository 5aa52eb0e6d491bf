#pragma once
// The dialogs around the session log: the choice of the levels each log plug-in sends to
// the file, the log window and standard output, with the log options the session fills in
// and reads back; and the resizable "Log Window" that shows the collected log lines.
#include <cstdint>
#include <string>
#include <vector>

#include "guicontrols/printing/CLogOutputWnd.h"
#include "guicontrols/lists/CListCtrlPaint.h"

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class MLogManager;
class MLogPlugIn;

namespace Corvan {

// A slider position 0..3 means that level and every level above it: 15, 7, 3, 1.
int32_t LevelMaskFromSliderPosition(int position);
// The highest set bit of the mask as a slider position (8 -> 0 ... 1 -> 3); -1 for mask 0.
int SliderPositionFromLevelMask(int32_t mask);
// A list item's data word: bits 0-3 the window mask, 4-7 the file mask, 8-11 standard output.
uint32_t PackLevelMasks(int32_t fileMask, int32_t windowMask, int32_t stdMask);
void UnpackLevelMasks(uint32_t packed, int32_t& fileMask, int32_t& windowMask, int32_t& stdMask);
// "[file; window;std]", each the letters of its set levels (T.I.W.E) or "no".
CString FormatLogOutputLevels(int32_t fileMask, int32_t windowMask, int32_t stdMask);

} // namespace Corvan

class CDlgPickLogOptions : public CDialog {
public:
    enum : int {
        IDD = 869,
        IDC_LOG_TO_FILE = 38016,
        IDC_FILE_PATH = 38017,
        IDC_BROWSE = 38018,
        IDC_FILE_OPTION1 = 38019,
        IDC_FILE_OPTION2 = 38020,
        IDC_FILE_OPTION3 = 38021,
        IDC_GROUP_OPTION1 = 38022,
        IDC_GROUP_OPTION2 = 38023,
        IDC_GROUP_OPTION3 = 38024,
        IDC_WINDOW_OPTION1 = 38025,
        IDC_WINDOW_OPTION2 = 38026,
        IDC_WINDOW_OPTION3 = 38027,
        IDC_WINDOW_OPTIONS = 38028,
        IDC_PLUGINS = 38029,
        IDC_FILE_CHECK = 38030,
        IDC_WINDOW_CHECK = 38031,
        IDC_FILE_SLIDER = 38032,
        IDC_LABEL = 38033,
        IDC_WINDOW_SLIDER = 38034,
        IDC_STD_CHECK = 38035,
        IDC_STD_SLIDER = 38036
    };

    explicit CDlgPickLogOptions(CWnd* parent = nullptr);

    // The log manager's plug-ins in its order (the caller fills them); on OK each gets the
    // levels chosen for it.
    std::vector<MLogPlugIn*> m_plugIns;

    // The options the log session fills before and reads after the dialog.
    int m_logToFile = 0;
    int m_fileOption1 = 0, m_fileOption2 = 0, m_fileOption3 = 0;
    CString m_filePath;
    bool m_groupEnabled = false;
    int m_groupOption1 = 0, m_groupOption2 = 0, m_groupOption3 = 0;
    int m_windowOptions = 0;
    int m_windowOption1 = 0, m_windowOption2 = 0, m_windowOption3 = 0;

    // The item whose levels the output controls show; -1 for none.
    int GetSelectedIndex() const { return m_selected; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnOutputCheck(UINT id);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnLogToFile();
    void OnWindowOptions();
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    struct Output {
        int check;
        int slider;
    };
    static const Output kOutputs[3]; // file, window, standard output

    void LoadItem(int item);
    void StoreItem(int item);
    void EnableOutputs(bool enable);
    void EnableItems(std::initializer_list<int> ids, bool enable);

    CListCtrlForGradient m_list;
    CString m_label;
    int m_selected = -1;
};

// The modeless "Log Window": the log list over the current log manager, filling the client
// area within 2-pixel margins. The list is the manager's window output from the moment the
// window is made, so lines logged before it is shown are there when it opens; its context
// menu (right click, Shift+F10 or the menu key) copies, clears, saves, switches the columns,
// opens the log options and writes the test lines.
class CDlgLogging : public CDialog {
public:
    enum : int { IDD = 870, IDC_LOG_VIEW = 1342 };

    explicit CDlgLogging(MLogManager* manager, CWnd* parent = nullptr);

    // The margins around the view, 2 each after initialisation.
    RECT GetMargins() const { return m_margins; }
    CLogOutputWnd& GetView() { return m_view; }

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

    CLogOutputWnd m_view;

private:
    void Layout();

    RECT m_margins{0, 0, 0, 0};
    bool m_ready = false;
};

// The main frame's log window: the log's window output for as long as it exists, so nothing
// logs into a window that is gone.
class CLogWindow : public CDlgLogging {
public:
    CLogWindow(MLogManager& manager, CWnd* parent);
    ~CLogWindow() override;

private:
    MLogManager& m_manager;
};
