/*
 * Keeps a table of render test results on screen and writes the same results to a text file. The
 * results live in the list that RenderTestResults() returns, not in the dialog: running a test or
 * clearing works on that list, and FillTable then rebuilds every row from it. _InitControls
 * creates the buttons and the report first, hands their window handles to the grid layout and only
 * then sizes the window. A set m_report means that the controls exist, so Layout and FillTable do
 * nothing before it is made or after OnDestroy releases it.
 */
#include "ui/view/RenderTestDialog.h"

#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Paths.h"
#include "ui/view/CorvanView.h"

namespace {

constexpr wchar_t kCaption[] = L"Render Test";
constexpr DWORD kOneClickActivate = 0x00000040;
constexpr int kWidth = 600, kHeight = 200;
constexpr int kBorder = 2;

struct Column {
    const wchar_t* text;
    int width;
};
// FillTable adds its cells by position, so the order here must match its ADD_CELL calls: eleven
// columns, eleven cells per row.
constexpr Column kColumns[] = {{L"Renderer", 70},
                               {L"# Triangles", 70},
                               {L"Stl State", 70},
                               {L"Flipped Triangles", 30},
                               {L"Smooth Shading", 30},
                               {L"Render Copy", 30},
                               {L"fps", 40},
                               {L"Memory (Working Set)", 70},
                               {L"Memory (Virtual)", 70},
                               {L"Memory (Available Physical)", 70},
                               {L"Memory (Available Virtual)", 70}};
// Has the same field order as the line that AppendRenderTestResults writes per result; a field
// added to one must be added to the other at the same place.
constexpr const char* kFileHeader[] = {"Renderer",        "Triangle Count",     "Stl State",
                                       "Flipped triangles", "Smooth Shading",   "Render Copy",
                                       "FpS",             "Working set Memory", "Paged Memory",
                                       "Physical Available Memory", "Virtual Available Memory"};

// Numbers in the classic form whatever the process's locale.
std::wstring Fixed(double value, int digits)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    // With std::fixed the precision counts digits after the point: 59.946 becomes 59.95 with two
    // digits and 60 with none.
    text << std::fixed << std::setprecision(digits) << value;
    return text.str();
}

const wchar_t* YesNo(bool on) { return on ? L"Yes" : L"No"; }

} // namespace

BEGIN_MESSAGE_MAP(CDlgRenderTest, CDialogDynamic)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgRenderTest::kPerform, OnPerformTest)
ON_BN_CLICKED(CDlgRenderTest::kAppend, OnAppendToFile)
ON_BN_CLICKED(CDlgRenderTest::kClear, OnClear)
ON_BN_CLICKED(CDlgRenderTest::kExit, OnExit)
END_MESSAGE_MAP()

CDlgRenderTest::CDlgRenderTest(CCorvanView* view, CWnd* parent) : CDialogDynamic(kCaption, parent), m_view(view) {}

// Defined here because the header only declares MCtrlReport, and the unique_ptr needs the complete
// type to delete it.
CDlgRenderTest::~CDlgRenderTest() = default;

BOOL CDlgRenderTest::_InitControls()
{
    SetWindowText(kCaption);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const struct {
        const wchar_t* text;
        UINT id;
    } buttons[] = {{L"Perform Test", kPerform}, {L"Append to file...", kAppend}, {L"Clear", kClear}, {L"Exit", kExit}};
    // The local table sets the number of rounds, so it may not hold more entries than m_buttons
    // has elements, which is four. The rectangle is provisional; Layout places the buttons.
    for (size_t i = 0; i < std::size(buttons); ++i) {
        m_buttons[i].Create(buttons[i].text, style, CRect(0, 0, 100, 24), this, buttons[i].id);
        m_buttons[i].SetFont(GetFont(), FALSE);
    }
    CRect client;
    GetClientRect(&client);
    m_report = std::make_unique<MCtrlReport>();
    // Created without WS_VISIBLE and shown only after the first layout, so the table does not
    // appear at its provisional size.
    m_report->Create(WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT, client, this, kReport);
    m_report->INIT(nullptr);
    for (const Column& column : kColumns)
        m_report->ADD_COLUMN(column.text, column.width, false, 0);
    m_report->SetExtendedStyle(kOneClickActivate | LVS_EX_TRACKSELECT);
    m_sizing.Create(this);

    // The grid is given window handles, so it can be filled only once the buttons and the report
    // have been created.
    CGridItem* root = m_layout.GetRoot();
    CGridItem* table = m_layout.AddRow(root, 0, 100);
    table->AddControl(m_report->m_hWnd);
    CGridItem* row = m_layout.AddRow(root, 28, 0);
    for (CButton& button : m_buttons)
        m_layout.AddColumn(row, 0, 25)->AddControl(button.m_hWnd, static_cast<EGridPosition>(GP_HFILL | GP_VFILL));

    // A change of size sends WM_SIZE, so OnSize may already run Layout inside this call; the grid
    // must be complete by then. The explicit Layout below also covers a window that already had
    // this size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    Layout();
    m_report->ShowWindow(SW_SHOW);
    FillTable();
    return TRUE;
}

void CDlgRenderTest::Layout()
{
    if (!m_report)
        return;
    _FitLayout(m_layout, kBorder);
    m_sizing.NewParentSize();
}

void CDlgRenderTest::OnSize(UINT, int, int)
{
    Layout();
}

void CDlgRenderTest::OnDestroy()
{
    // The report's window goes before its object does, and the empty pointer makes a late Layout
    // or FillTable return early.
    if (m_report) {
        m_report->DestroyWindow();
        m_report.reset();
    }
    CDialogDynamic::OnDestroy();
}

void CDlgRenderTest::FillTable()
{
    if (!m_report)
        return;
    m_report->DeleteAllItems();
    int index = 0;
    for (const RenderTestResult& result : RenderTestResults()) {
        // The row's data pointer carries the result's index, not an address: the third result has
        // the value 2. It must not be dereferenced.
        MCtrlReportRow* row = m_report->ADD_ROW(reinterpret_cast<void*>(intptr_t(index++)), false);
        row->ADD_CELL(result.renderer.c_str(), false);
        row->ADD_CELL(std::to_wstring(result.triangles).c_str(), false);
        row->ADD_CELL(result.meshState.c_str(), false);
        for (bool on : {result.flippedTriangles, result.smoothShading, result.renderCopy})
            row->ADD_CELL(YesNo(on), false);
        row->ADD_CELL(Fixed(result.frameRate, 2).c_str(), false);
        for (float memory : {result.workingSet, result.pagedMemory, result.availablePhysical, result.availableVirtual})
            row->ADD_CELL(Fixed(memory, 0).c_str(), false);
    }
    // After the loop the index equals the number of rows, so the last row is one less. An empty
    // list would give -1, hence the test.
    if (index > 0)
        m_report->EnsureVisible(index - 1, FALSE);
}

void CDlgRenderTest::OnPerformTest()
{
    // Without a view no test runs, but the table is still refilled from the shared list.
    if (m_view)
        m_view->RunRenderTest();
    FillTable();
}

void CDlgRenderTest::OnAppendToFile()
{
    // FALSE makes this a save dialog, so a file that does not exist yet can be named. Leaving it
    // without OK writes nothing.
    CFileDialog dialog(FALSE, L"txt", L"test_render", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() == IDOK)
        AppendRenderTestResults(dialog.GetPathName().GetString(), RenderTestResults());
}

void CDlgRenderTest::OnClear()
{
    // Empties the shared list and not just the table, so an append made right after this writes
    // the header line alone.
    RenderTestResults().clear();
    FillTable();
}

void CDlgRenderTest::OnExit()
{
    EndDialog(IDCANCEL);
}

bool AppendRenderTestResults(const std::wstring& path, const std::vector<RenderTestResult>& results)
{
    // Binary mode keeps each line feed a single byte instead of turning it into CR LF. The header
    // goes out on every call, so a file appended to twice holds two header lines.
    std::ofstream out(hvn::win::ToFsPath(path), std::ios::app | std::ios::binary);
    if (!out)
        return false;
    out.imbue(std::locale::classic());
    // The separator precedes each name but the first, so the line does not end in a semicolon.
    for (size_t i = 0; i < std::size(kFileHeader); ++i)
        out << (i ? ";" : "") << kFileHeader[i];
    out << '\n';
    // No number format is set here, so floating-point values get the stream's default six
    // significant digits: 59.94612 is written as 59.9461, while the table shows 59.95.
    for (const RenderTestResult& r : results)
        out << hvn::win::WideToUtf8(r.renderer) << ';' << r.triangles << ';' << hvn::win::WideToUtf8(r.meshState) << ';'
            << r.flippedTriangles << ';' << r.smoothShading << ';' << r.renderCopy << ';' << r.frameRate << ';'
            << r.workingSet << ';' << r.pagedMemory << ';' << r.availablePhysical << ';' << r.availableVirtual << '\n';
    // A failed insertion leaves the stream in its failed state, so this one test covers all the
    // insertions above.
    return bool(out);
}
