// The analysis window by control id: the colour legend's limits and bars, the marking colours
// and the coloured STL export, the transfer of a result onto the quoted part, and the
// wall-thickness page's couplings, run, legend and export.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "common/MUserUnit.h"
#include "document/parts/EjectorPins.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/AnalysisViews.h"
#include "tooling/quotation/ui/analysis/ColorLegend.h"
#include "tooling/quotation/ui/analysis/DlgPQAllAnalyses.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "tooling/quotation/ui/analysis/ResultExport.h"
#include "tooling/quotation/ui/analysis/RoughnessTables.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "platform/win/CodePage.h"
#include "platform/tests/CommandFrame.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/PricoraChapters.h"
#include "tooling/quotation/ui/tests/QuotationUiTestSupport.h"
#include "xmlpersist/MSAXWriter.h"
#include "ui/controlkit/controls/ColorMapControls.h"

namespace {

using namespace quotation::analysis_ui;
using hvn::win::Prompter;

// Converts with the user unit in force, so a value typed into an edit as "3" can be compared with
// Mm(3) in the mesh's own units.
int32_t Mm(double v)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(v);
}

// Reads a binary STL by its layout: an 80-byte header, a 32-bit facet count, then records of 50
// bytes whose last two hold the colour word. The count from the header and the words found are
// returned apart, so a test can compare them. Twelve facets make 84 + 12 * 50 = 684 bytes. A file
// shorter than 84 bytes gives a count of 0 and no words.
std::vector<uint16_t> FacetColours(const std::string& path, uint32_t& count)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    count = bytes.size() >= 84 ? *reinterpret_cast<const uint32_t*>(&bytes[80]) : 0;
    std::vector<uint16_t> words;
    // A last record that is cut short is left out. The word is put together low byte first, 0x34
    // and 0x12 giving 0x1234, and the casts to uint8_t keep a byte above 127 from spreading its
    // sign into the upper half.
    for (size_t at = 84; at + 50 <= bytes.size(); at += 50)
        words.push_back(uint16_t(uint8_t(bytes[at + 48]) | uint8_t(bytes[at + 49]) << 8));
    return words;
}

TEST(ColorLegend, LimitsAndBars)
{
    quotationuitest::Surroundings s("quotation-legend");
    // Both kinds share the size limits and the layout of the bar; they differ in the way the
    // colours run between the two ends.
    for (int kind : {0, 1}) {
        CDlgColorLegend legend(L"legend", kind, nullptr);
        ASSERT_TRUE(legend.Create());
        MINMAXINFO info{};
        // Sent straight to the window, the message returns the tracking limits without anyone
        // dragging a border.
        legend.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMinTrackSize.x, 150);
        EXPECT_EQ(info.ptMinTrackSize.y, 300);
        EXPECT_EQ(info.ptMaxTrackSize.x, 250);
        CRect client, bar;
        legend.GetClientRect(&client);
        legend.Bar().GetWindowRect(&bar);
        EXPECT_EQ(bar.Width(), client.Width() - 20);
        EXPECT_EQ(bar.Height(), client.Height() - 20);
        // Blue at the bottom, red at the top: the blend passes purple, the hues magenta.
        legend.Bar().bottomColour = RGB(0, 0, 255);
        legend.Bar().topColour = RGB(255, 0, 0);
        legend.Refresh();
        ASSERT_TRUE(legend.Bar().HasBar());
        const RECT& r = legend.Bar().GetBarRect();
        // Halfway between the ends the two kinds are furthest apart. A plain blend of blue and red
        // gives about (128, 0, 128), so red stays below 200. Going through the hues passes
        // magenta, (255, 0, 255), so red lies above 200. Blue exceeds 100 either way.
        const COLORREF middle = legend.Bar().BarPixel((r.right - r.left) / 2, (r.bottom - r.top) / 2);
        if (kind == 0)
            EXPECT_LT(GetRValue(middle), 200) << std::hex << middle;
        else
            EXPECT_GT(GetRValue(middle), 200) << std::hex << middle;
        EXPECT_GT(GetBValue(middle), 100) << std::hex << middle;
        legend.DestroyWindow();
    }
}

TEST(AnalysisExport, MarkingColoursAndFile)
{
    quotationuitest::Surroundings s("quotation-export");
    MStlBase mesh;
    fixtures::AddCube(mesh, Mm(10));
    std::vector<MStlTriangle*> t = CollectTriangles(mesh);
    ASSERT_EQ(t.size(), 12u);
    const MStlColor own = 0x00123456, first = 0x000000FF, second = 0x0000FF00;
    // With a colour of its own on every triangle first, one that the marking leaves alone can be
    // told from one it painted.
    for (MStlTriangle* triangle : t)
        SetTriangleColor(mesh, triangle, own);
    IStlMarkTriangles& marking = mesh.GetMarking();
    // Marked with no bit (bit 0 counts), bit 0, bit 1, bits 1 and 2, bit 2 alone; one unmarked.
    marking.Mark(t[0]);
    marking.SetMarks(t[0], 0);
    marking.MarkBit(t[1], 0);
    marking.MarkBit(t[2], 1);
    marking.MarkBit(t[3], 1);
    marking.MarkBit(t[3], 2);
    marking.MarkBit(t[4], 2);
    ColourMarkedTriangles(mesh, marking, first, second);
    // Bit 0 gives the first colour and bit 1 the second, also with bit 2 beside it; bit 2 alone
    // changes nothing. Whether a triangle with its bits cleared still counts as marked is asked of
    // the marking, and the expected colour of the first triangle follows that answer.
    const MStlColor expected[6] = {marking.IsMarked(t[0]) ? first : own, first, second, second, own, own};
    // The mask compares the three colour bytes and leaves the top byte of the stored value out.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(GetTriangleColor(mesh, t[i]) & 0x00FFFFFFu, expected[i]) << i;

    const std::string path = s.folder.File("part.stl");
    ASSERT_EQ(WriteColouredStl(mesh, std::wstring(path.begin(), path.end())), ExportOutcome::Written);
    // The side file must be gone once the export reports success.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    uint32_t count = 0;
    const std::vector<uint16_t> words = FacetColours(path, count);
    EXPECT_EQ(count, 12u);
    ASSERT_EQ(words.size(), 12u);
    // The file holds 16 bits for a colour, so the expected values go through the same packing; the
    // 24-bit colours could not be compared directly.
    EXPECT_EQ(words[1], PackStlFacetColor(first));
    EXPECT_EQ(words[2], PackStlFacetColor(second));
    EXPECT_EQ(words[5], PackStlFacetColor(own));

    // What another reader makes of it.
    if (std::system("command -v assimp > /dev/null 2>&1") == 0) {
        std::string info;
        if (FILE* pipe = popen(("assimp info '" + path + "' 2>&1").c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                info.append(buffer, n);
            pclose(pipe);
        }
        EXPECT_NE(info.find("Faces:              12"), std::string::npos) << info;
    }

    // The export does not make missing folders: it reports that the file cannot be opened.
    const std::string missing = s.folder.File("no/such/folder/part.stl");
    EXPECT_EQ(WriteColouredStl(mesh, std::wstring(missing.begin(), missing.end())), ExportOutcome::CannotOpen);
}

TEST(AnalysisViews, ResultTransfersByIndexOrNearestTriangle)
{
    MStlBase target, same, split;
    fixtures::AddCube(target, Mm(10));
    fixtures::AddCube(same, Mm(10));
    // A far box first, so indices no longer match: the nearest centroids must.
    fixtures::AddCube(split, Mm(1), Mm(100), Mm(100), Mm(100));
    fixtures::AddCube(split, Mm(10));
    // The first result has as many triangles as the target, so index and position agree. The
    // second has 24 against the target's 12, and index 0 there belongs to the far box.
    for (MStlBase* result : {&same, &split}) {
        MDataMask<MStlTriangle, float> values(&result->GetMasks(), 0.0f);
        std::vector<MStlTriangle*> r = CollectTriangles(*result);
        // Colour and value are both made from the source index, so the target tells which triangle
        // each of its own was filled from.
        for (size_t i = 0; i < r.size(); ++i) {
            SetTriangleColor(*result, r[i], MStlColor(i));
            values.SetInfo(*r[i], float(i) / 100.0f);
        }
        std::unordered_map<const MStlTriangle*, float> fractions;
        TransferResult(*result, &values, target, fractions);
        // The far box takes the first 12 places. Triangle 0 of the target must therefore carry
        // colour 12 and fraction 0.12 from the split result, but colour 0 and fraction 0 from the
        // matching one.
        const size_t offset = result == &split ? 12 : 0;
        std::vector<MStlTriangle*> t = CollectTriangles(target);
        ASSERT_EQ(fractions.size(), t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(GetTriangleColor(target, t[i]), MStlColor(i + offset)) << i;
            EXPECT_FLOAT_EQ(fractions[t[i]], float(i + offset) / 100.0f) << i;
        }
    }
}

// A one-sheet workbook of text cells (row, column, text).
void WriteWorkbook(const std::string& path, const std::vector<std::tuple<int, int, std::wstring>>& cells)
{
    using namespace reports::office;
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Blank();
    for (const auto& [row, column, text] : cells) {
        ExcelCell cell;
        cell.kind = ExcelCell::Kind::Text;
        cell.text = text;
        book->Sheets().front().SetValue(row, column, cell);
    }
    // The format is given here and does not follow the file's ending, so the tests' ".xls" names
    // hold OpenXML workbooks.
    book->SaveAs(hvn::win::Utf8ToWide(path), kExcelFormatOpenXml);
}

TEST(RoughnessTables, KeysOrderMarkersAndLoading)
{
    quotationuitest::Surroundings s("quotation-roughness");
    const std::string folder = s.folder.File("tables");
    std::filesystem::create_directories(folder);
    // Row 1 holds the column keys and column 1 the row keys, with the angles between them. The
    // cells bring the hard cases together: a decimal comma, a text that is no number, a zero, and
    // one row key written as both 0,8 and 0.8.
    WriteWorkbook(folder + "/abc.xls", {{1, 2, L"2"},    {1, 3, L"10"},   {2, 1, L"12"},  {2, 2, L"1,5"},
                                        {2, 3, L"x"},    {3, 1, L"0,8"},  {3, 2, L"1"},   {3, 3, L"2"},
                                        {4, 1, L"2"},    {4, 2, L"0"},    {4, 3, L"3"},   {5, 1, L"0.8"},
                                        {5, 2, L"4"},    {5, 3, L"5"},    {6, 1, L"10"},  {6, 2, L"6"},
                                        {6, 3, L"7"}});
    {
        // Plain text under a workbook's ending: it must be reported through the callback once,
        // without keeping the good table beside it from loading.
        std::ofstream bad(folder + "/broken.xlsx");
        bad << "not a workbook";
    }
    std::vector<std::wstring> failures;
    const RoughnessTables tables =
        LoadRoughnessTables(hvn::win::Utf8ToWide(folder), [&](const std::wstring& path, const std::wstring&) { failures.push_back(path); });
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables.begin()->first, L"abc");
    EXPECT_EQ(failures.size(), 1u);
    const RoughnessTable& t = tables.begin()->second;
    // Column keys are sorted as text, so "10" stands before "2"; the row keys below go by their
    // number.
    EXPECT_EQ(ColumnKeys(t, std::nullopt), (std::vector<std::wstring>{L"10", L"2"}));
    // 0,8 and 0.8 are one row (the later value wins), rows in numeric order.
    EXPECT_EQ(RowKeys(t, std::nullopt), (std::vector<std::wstring>{L"0,8", L"2", L"10", L"12"}));
    // A key typed with a point finds the row shown with a comma. The value is 4 from row 5 of the
    // sheet, not the 1 that row 3 gave first.
    EXPECT_FLOAT_EQ(LookUpAngle(t, L"2", L"0.8"), 4.0f);
    EXPECT_FLOAT_EQ(LookUpAngle(t, L"2", L"12"), 1.5f);
    // Cells of 0 or no number are the marker and hide their row or column.
    EXPECT_EQ(t.at(L"10").at(L"12"), kNoAngle);
    EXPECT_EQ(t.at(L"2").at(L"2"), kNoAngle);
    // Asked for the columns usable with row 12, the table leaves out "10", whose cell there is the
    // text "x". In the same way row 2 is missing for column "2", whose cell there is 0.
    EXPECT_EQ(ColumnKeys(t, std::wstring(L"12")), (std::vector<std::wstring>{L"2"}));
    EXPECT_EQ(RowKeys(t, std::wstring(L"2")), (std::vector<std::wstring>{L"0,8", L"10", L"12"}));
    // Looking up a cell without an angle gives 0, so the marker value does not reach the caller.
    EXPECT_FLOAT_EQ(LookUpAngle(t, L"10", L"12"), 0.0f);
    // A folder that does not exist gives no tables, and the empty callback shows that no failure
    // is reported for it.
    EXPECT_TRUE(LoadRoughnessTables(hvn::win::Utf8ToWide(folder + "/none"), {}).empty());

    // A cell that holds only a formula is not worked out: it has no angle.
    {
        const std::string formulas = s.folder.File("formulas");
        std::filesystem::create_directories(formulas);
        using namespace reports::office;
        std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Blank();
        ExcelCell text;
        text.kind = ExcelCell::Kind::Text;
        text.text = L"A";
        book->Sheets().front().SetValue(1, 2, text);
        text.text = L"1";
        book->Sheets().front().SetValue(2, 1, text);
        // The cell gets a formula and nothing else, so no computed value is stored with it.
        ExcelCell formula;
        formula.formula = L"=1+3";
        book->Sheets().front().SetValue(2, 2, formula);
        book->SaveAs(hvn::win::Utf8ToWide(formulas + "/f.xls"), kExcelFormatOpenXml);
        // The file is opened again first to prove that the formula was stored. Without that, an
        // empty cell would pass the last check of this block as well.
        const std::unique_ptr<ExcelWorkbook> written = ExcelWorkbook::Open(hvn::win::Utf8ToWide(formulas + "/f.xls"), true);
        ASSERT_TRUE(written);
        ASSERT_EQ(written->Sheets().front().DisplayText(2, 2), L"=1+3");
        const RoughnessTables read = LoadRoughnessTables(hvn::win::Utf8ToWide(formulas), {});
        ASSERT_EQ(read.count(L"f"), 1u);
        EXPECT_EQ(read.at(L"f").at(L"A").at(L"1"), kNoAngle);
    }

    // The shipped table beside the program reads without an error.
    failures.clear();
    const RoughnessTables shipped =
        LoadRoughnessTables(RoughnessTableFolder(), [&](const std::wstring& path, const std::wstring&) { failures.push_back(path); });
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(shipped.count(L"Textures"), 1u);
    // These counts belong to the shipped workbook, so a change to its columns or rows has to be
    // carried over here.
    EXPECT_EQ(ColumnKeys(shipped.at(L"Textures"), std::nullopt).size(), 3u);
    EXPECT_EQ(RowKeys(shipped.at(L"Textures"), std::wstring(L"Blasted")).size(), 4u) << "no angle above 3,2";
}

class AnalysisDialog : public ::testing::Test {
protected:
    // Builds a slab of 20 by 20 by 2 mm as the quoted part and a subject whose callbacks record
    // what the window reports. The callbacks read the fixture's fields when they are called. A
    // test can therefore change the part, or take it away, after the window has taken its copy of
    // the subject.
    AnalysisDialog() : s("quotation-analysis")
    {
        auto* mesh = new MStlBase();
        fixtures::AddBox(*mesh, 0, 0, 0, Mm(20), Mm(20), Mm(2));
        part = std::make_unique<CorvanCore::Part>(mesh);
        subject.part = [this] { return withPart ? part.get() : nullptr; };
        subject.changed = [this] { ++changes; };
        subject.projectedSurface = [this](double surface) { reportedSurface = surface; };
        subject.viewShown = [this](int kind) { shown.push_back(kind); };
        subject.scene = [this] { return app.GetDatabase(); };
        subject.record = [this] { return &record; };
        subject.handToTooling = [this](CorvanCore::Part* p) { handedToTooling.push_back(p); };
        // No shipped tables unless a test gives its own.
        subject.roughnessFolder = hvn::win::Utf8ToWide(s.folder.File("no-tables"));
        // The dialog needs a real parent window; this popup plays the frame.
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
        EXPECT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    ~AnalysisDialog() override
    {
        // The dialog goes before its parent window, so it can still reach its controls and parent
        // while it closes.
        dialog.reset();
        host.DestroyWindow();
    }
    // The parts of the scene's active data set.
    std::vector<CorvanCore::Part*> SceneParts()
    {
        // The fixture's own part is not in the scene, so in most tests this list shows just the
        // result parts that the views added.
        std::vector<CorvanCore::Part*> parts;
        for (CorvanCore::IDataItem* item : app.GetDatabase()->GetActiveDataSet()->GetItems())
            if (auto* p = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(p);
        return parts;
    }
    // A part named "quoted" in the scene's main data set, quoted by a new window.
    CorvanCore::Part* QuoteAPartInTheScene()
    {
        CorvanCore::Database* db = app.GetDatabase();
        auto* quoted = new CorvanCore::Part(new MStlBase());
        fixtures::AddBox(*quoted->GetStl(), 0, 0, 0, Mm(20), Mm(20), Mm(2));
        db->MoveItemToDataSet(db->GetMainDataSet(), quoted, false);
        quoted->SetName(L"quoted");
        quotedNow = quoted;
        // The callback is replaced before the new window is made, because a window works with the
        // subject it was given. It reads quotedNow on each call, so assigning that field binds
        // another part without a new window.
        subject.part = [this] { return quotedNow; };
        dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
        EXPECT_TRUE(dialog->Create());
        return quoted;
    }
    // The auto-colour step: it keeps the parts' names, selection, visibility and colours.
    static constexpr int32_t kColourStep = 143;
    // The views that hold the quoted part for a time: the mill sees through it, the
    // curvature hides it behind its twin.
    static constexpr std::pair<unsigned, bool> kHoldingViews[] = {{CDlgPQAnalysisPageMill::kTitle, false},
                                                                  {CDlgPQAnalysisPageCurvature::kTitle, true}};
    void RunAHoldingView(unsigned title, bool hides)
    {
        // An ASSERT leaves this helper alone, not the test that called it, which is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dialog->SelectPage(title));
        if (hides)
            dialog->ActivePage()->SetDlgItemText(int(CDlgPQAnalysisPageCurvature::kPasses), L"1");
        else
            Click(*dialog->ActivePage(), CDlgPQAnalysisPageMill::kInside);
        Click(*dialog->ActivePage(), CDlgPQAnalysisPage::kRun);
    }
    // The mesh that shows the thickness result: the quoted part's twin in the scene.
    MStlBase* ThicknessShown()
    {
        // Null before a run and after the results were dropped, so the tests check it before they
        // use it.
        CorvanCore::Part* twin = dialog->Views().ThicknessPart();
        return twin ? twin->GetStl() : nullptr;
    }
    // Selecting the page also enters its view, so a test calls this again to come back from
    // another page.
    CDlgPQAnalysisPageWallThickness& WallPage()
    {
        EXPECT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageWallThickness::kKey));
        auto* page = dynamic_cast<CDlgPQAnalysisPageWallThickness*>(dialog->ActivePage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    static bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled(); }
    // The click is sent, not posted: its handler has finished when this returns, with whatever
    // dialogs it opened. Answers to those dialogs must be scripted beforehand.
    static void Click(CWnd& page, UINT id) { page.GetDlgItem(int(id))->SendMessage(BM_CLICK, 0, 0); }
    // Setting the text moves no focus, so the notice of leaving the edit is sent by hand. The page
    // takes over and couples its values on that notice.
    static void Leave(CWnd& page, UINT id, const wchar_t* text)
    {
        page.SetDlgItemText(int(id), text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(page.GetDlgItem(int(id))->GetSafeHwnd()));
    }
    static std::wstring Text(CWnd& page, UINT id)
    {
        CString text;
        page.GetDlgItemText(int(id), text);
        return text.GetString();
    }

    // Members are destroyed in reverse order, so the surroundings outlast the application and the
    // parts, and the window, declared last, would go first.
    quotationuitest::Surroundings s;
    CorvanCore::Application app;
    std::unique_ptr<CorvanCore::Part> part;
    // The part the quotation is bound to, once a test quotes one in the scene.
    CorvanCore::Part* quotedNow = nullptr;
    // False makes the subject give no part, as for a quotation that has none.
    bool withPart = true;
    // A null entry records that the tooling was told there is no part.
    std::vector<CorvanCore::Part*> handedToTooling;
    int changes = 0;
    // Starts at a value no surface can have, so a missing report shows.
    double reportedSurface = -1.0;
    std::vector<int> shown;
    // What the quotation keeps between windows. It belongs to the fixture, not to the dialog, so a
    // second window can take up the results of the first.
    CPricoraViews record;
    AnalysisSubject subject;
    CWnd host;
    std::unique_ptr<CDlgPQAnalysis> dialog;
};

// The quotation keeps what the window measured: a window made later shows it again, and
// moved parts drop it there too.
TEST_F(AnalysisDialog, TheQuotationKeepsTheResultForTheNextWindow)
{
    using W = CDlgPQAnalysisPageWallThickness;
    auto& page = WallPage();
    // The typed maximum must reach both the measurement and the record, where it is looked for in
    // mesh units as Mm(3).
    Leave(page, W::kMaximum, L"3");
    Click(page, W::kRun);
    ASSERT_TRUE(dialog->Views().ThicknessResultPart().mesh);
    ASSERT_TRUE(record.thicknessMesh);
    const size_t triangles = CollectTriangles(*record.thicknessMesh).size();
    // One value belongs to each triangle; a list of another length could not be matched to the
    // mesh again.
    EXPECT_EQ(record.thicknessValues.size(), triangles);
    EXPECT_EQ(record.thickness.maximum, Mm(3));
    EXPECT_EQ(record.activeView, kWallThicknessView);

    dialog.reset();
    ASSERT_TRUE(record.thicknessMesh) << "closing the window keeps the result";
    // The second window gets the same record and no run of its own, so whatever it shows below was
    // read from there.
    dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
    ASSERT_TRUE(dialog->Create());
    const ThicknessResult& taken = dialog->Views().ThicknessResultPart();
    ASSERT_TRUE(taken.mesh && taken.values);
    EXPECT_EQ(CollectTriangles(*taken.mesh).size(), triangles);
    EXPECT_EQ(dialog->Views().thickness.maximum, Mm(3));
    auto& again = WallPage();
    // Probing needs a result. The enabled button shows that the page counts the restored one as
    // such.
    EXPECT_TRUE(Enabled(again, W::kProbe));
    EXPECT_EQ(Text(again, W::kMaximum), L"3.000");

    // Dropping the analyses empties the record too; otherwise the next window would bring the old
    // values back.
    dialog->ResetAnalyses();
    EXPECT_FALSE(record.thicknessMesh);
    EXPECT_TRUE(record.thicknessValues.empty());
}

// Entering the view already shown leaves its display as it is; the quotation binding the
// same part again shows the view anew and keeps the tooling work, binding another part (or
// none) drops the results and hands it to the tooling.
TEST_F(AnalysisDialog, TheShownViewStaysAsItIsAndABindingShowsItAgain)
{
    using W = CDlgPQAnalysisPageWallThickness;
    Click(WallPage(), W::kRun);
    ASSERT_TRUE(dialog->Views().ThicknessResultPart().mesh);
    ASSERT_NE(ThicknessShown(), nullptr);
    MStlBase& mesh = *ThicknessShown();
    MStlTriangle* top = nullptr;
    // Picks the first triangle of the slab's top face, the one whose three corners lie at 2 mm.
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (!top && t->points[0]->z == Mm(2) && t->points[1]->z == Mm(2) && t->points[2]->z == Mm(2))
            top = t;
    });
    ASSERT_NE(top, nullptr);
    const MStlColor coloured = GetTriangleColor(mesh, top);
    // The triangle has to be coloured beforehand, or clearing its colour below would show nothing.
    ASSERT_FALSE(ColorsEqual(coloured, STL_NO_COLOR));
    // The cleared colour serves as a marker: it stays while the display is left alone and is
    // painted over when the view is shown anew.
    SetTriangleColor(mesh, top, STL_NO_COLOR);
    const size_t told = shown.size();
    dialog->Views().ShowView(kWallThicknessView);
    EXPECT_TRUE(ColorsEqual(GetTriangleColor(mesh, top), STL_NO_COLOR)) << "the view already shown";
    EXPECT_EQ(shown.size(), told + 1) << "the frame still hears of the page";
    // Binding the part again drops the quotation's results (as relinking does): the window
    // gives its own back.
    record.ClearResults();
    dialog->Views().PartBound();
    EXPECT_TRUE(ColorsEqual(GetTriangleColor(mesh, top), coloured)) << "shown anew";
    EXPECT_EQ(dialog->Views().ViewKind(), kWallThicknessView);
    EXPECT_TRUE(record.thicknessMesh);
    EXPECT_FALSE(record.thicknessValues.empty());
    EXPECT_TRUE(handedToTooling.empty()) << "the same part keeps its tooling work";

    auto* otherMesh = new MStlBase();
    fixtures::AddBox(*otherMesh, 0, 0, 0, Mm(10), Mm(10), Mm(3));
    std::unique_ptr<CorvanCore::Part> other = std::make_unique<CorvanCore::Part>(otherMesh);
    // The swap binds the new part through the fixture's field and keeps the former one alive in
    // the local, since the views still have to let go of it.
    std::swap(part, other);
    dialog->Views().PartBound();
    EXPECT_FALSE(dialog->Views().ThicknessResultPart().mesh);
    EXPECT_FALSE(dialog->Views().thicknessSet);
    EXPECT_FALSE(record.thicknessMesh);
    EXPECT_TRUE(ColorsEqual(GetTriangleColor(*part->GetStl(), CollectTriangles(*part->GetStl())[0]), STL_NO_COLOR));
    // One entry: neither the run nor binding the first part again handed anything over.
    EXPECT_EQ(handedToTooling, (std::vector<CorvanCore::Part*>{part.get()})) << "another part starts the tooling anew";
    // A move resets the analyses, not the tooling; binding no part clears the tooling's.
    dialog->ResetAnalyses();
    dialog->Views().PartBound();
    // The analyses were reset, but the part bound is the one the tooling already has, so the list
    // does not grow.
    EXPECT_EQ(handedToTooling.size(), 1u);
    withPart = false;
    dialog->Views().PartBound();
    EXPECT_EQ(handedToTooling, (std::vector<CorvanCore::Part*>{part.get(), nullptr}));
    // The window closes here, while the former part still lives in the local. Left to the fixture,
    // it would close after that part was gone.
    dialog.reset();
}

TEST_F(AnalysisDialog, EnterKeepsItAndPagesSwitchWithTheirViews)
{
    // Called directly, as the Enter key would do it. The window has no OK button, and its override
    // must keep it open.
    dialog->OnOK();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetDlgItem(IDOK), nullptr);
    auto& wall = WallPage();
    EXPECT_EQ(dialog->Views().ViewKind(), kWallThicknessView);
    Leave(wall, CDlgPQAnalysisPageWallThickness::kMaximum, L"3");
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    EXPECT_EQ(dialog->Views().ViewKind(), kOrientationView);
    auto& again = WallPage();
    // The page kept the typed maximum over the switch, shown with three decimals.
    EXPECT_EQ(Text(again, CDlgPQAnalysisPageWallThickness::kMaximum), L"3.000");
    // Four notices in order: the orientation view when the window opened, the wall thickness, the
    // orientation and the wall thickness again.
    EXPECT_EQ(shown, (std::vector<int>{0, 3, 0, 3}));
    // The coordinate-system button needs no part, the others do.
    withPart = false;
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    CWnd& orientation = *dialog->ActivePage();
    EXPECT_TRUE(Enabled(orientation, 33516));
    EXPECT_FALSE(Enabled(orientation, 32777));
}

TEST_F(AnalysisDialog, WallThicknessCouplingsRunLegendAndExport)
{
    auto& page = WallPage();
    using W = CDlgPQAnalysisPageWallThickness;
    EXPECT_FALSE(Enabled(page, W::kLegendUpdate));
    EXPECT_FALSE(Enabled(page, W::kProbe));
    // Export before any run: the missing result.
    Prompter::ClearLog();
    Click(page, W::kExport);
    // The size is asserted before the first entry is read, so a missing prompt fails the test and
    // does not read past the log.
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(36116));

    Leave(page, W::kMaximum, L"4");
    Leave(page, W::kMinimum, L"1");
    // Leaving the two limits carries them into the legend's ends, which follow without a run.
    EXPECT_EQ(Text(page, W::kLegendMaximum), L"4.000");
    EXPECT_EQ(Text(page, W::kLegendMinimum), L"1.000");
    Click(page, W::kRun);
    EXPECT_TRUE(page.ResultsShown());
    EXPECT_TRUE(Enabled(page, W::kLegendUpdate));
    EXPECT_TRUE(Enabled(page, W::kProbe));
    // The owner hears that something changed, so the quotation can take note of the new result.
    EXPECT_GT(changes, 0);
    // The 2 mm slab reads between the ends at its top face, through the probing source.
    double fraction = -1;
    MStlTriangle* top = nullptr;
    ASSERT_NE(ThicknessShown(), nullptr);
    EXPECT_FALSE(part->IsVisible()) << "behind its twin";
    ThicknessShown()->ForEachTriangle([&](MStlTriangle* t) {
        if (!top && t->points[0]->z == Mm(2) && t->points[1]->z == Mm(2) && t->points[2]->z == Mm(2))
            top = t;
    });
    ASSERT_NE(top, nullptr);
    // The fraction tells where a triangle lies between minimum and maximum. With limits of 1 and 4
    // mm the slab's 2 mm give one third, and 1/3 * 3 + 1 leads back to 2 mm. The tolerance of 0.05
    // mm leaves room for the measuring.
    ASSERT_TRUE(dialog->Views().FractionAt(*top, fraction));
    EXPECT_NEAR(fraction * (dialog->Views().GetMaximum() - dialog->Views().GetMinimum()) + dialog->Views().GetMinimum(),
                Mm(2), Mm(0.05));
    EXPECT_FALSE(ColorsEqual(GetTriangleColor(*ThicknessShown(), top), STL_NO_COLOR));

    // A new maximum: the legend follows, the update waits for the next run.
    Leave(page, W::kMaximum, L"5");
    EXPECT_EQ(Text(page, W::kLegendMaximum), L"5.000");
    // The colours on show were measured against a maximum of 4 mm; with 5 typed the legend cannot
    // be updated from them.
    EXPECT_FALSE(Enabled(page, W::kLegendUpdate));
    // Legend ends: equal passes, beyond is set back with its warning.
    Prompter::ClearLog();
    Leave(page, W::kLegendMaximum, L"5");
    Leave(page, W::kLegendMinimum, L"1");
    EXPECT_TRUE(Prompter::Log().empty());
    Leave(page, W::kLegendMaximum, L"5.5");
    Leave(page, W::kLegendMinimum, L"0.5");
    // The two refusals each bring their own text: 5.5 lies above the maximum of 5, and 0.5 below
    // the minimum of 1. Both edits are then set back to those limits.
    ASSERT_EQ(Prompter::Log().size(), 2u);
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(W::kLegendAboveText));
    EXPECT_EQ(Prompter::Log()[1].text, quotation::ResourceText(W::kLegendBelowText));
    EXPECT_EQ(Text(page, W::kLegendMaximum), L"5.000");
    EXPECT_EQ(Text(page, W::kLegendMinimum), L"1.000");

    // Equal legend ends: step and range 0.
    Leave(page, W::kMinimum, L"5");
    Click(page, W::kLegend);
    ASSERT_NE(page.Legend(), nullptr);
    // Minimum and maximum are both 5 here. A range of 0 must give a step of 0, and the legend
    // still has to open.
    EXPECT_FLOAT_EQ(page.Legend()->Bar().labelStep, 0.0f);
    EXPECT_FLOAT_EQ(page.Legend()->Bar().valueRange, 0.0f);
    EXPECT_TRUE(page.Legend()->IsWindowVisible());

    // Leaving the view gives the part its own colours back.
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    // The twin is hidden, not removed, so coming back to the view can show it without another run.
    EXPECT_FALSE(dialog->Views().ThicknessPart()->IsVisible());
    EXPECT_TRUE(part->IsVisible());
    EXPECT_TRUE(ColorsEqual(GetTriangleColor(*part->GetStl(), CollectTriangles(*part->GetStl())[0]), STL_NO_COLOR));
    // The legend belongs to the page's view and leaves the screen with it, although nobody closed
    // it.
    EXPECT_FALSE(page.Legend()->IsWindowVisible());
    // A move discards the result (another notice leaves it): the export reports it missing.
    CorvanCore::Notifications::Old::Notification other(nullptr, 8), moved(nullptr, 9);
    // The dialog is handed two notices that differ only in their number; the second alone stands
    // for a move and may drop the result.
    dialog->OnNotify(&other);
    EXPECT_NE(dialog->Views().ThicknessResultPart().mesh, nullptr);
    dialog->OnNotify(&moved);
    EXPECT_EQ(dialog->Views().ThicknessResultPart().mesh, nullptr);
    auto& back = WallPage();
    Prompter::ClearLog();
    Click(back, W::kExport);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(36116));
}

TEST_F(AnalysisDialog, AdvancedParametersRefuseAnAngleAndCancelKeepsTheValues)
{
    using W = CDlgPQAnalysisPageWallThickness;
    using A = CDlgPQAnalysisPageWallThicknessAdvParms;
    auto& page = WallPage();
    const float angleBefore = page.wallAngle;
    // Scripted steps receive the bare window handle of the open dialog, so the typing goes through
    // the Windows functions and not through the page's helpers.
    const auto type = [](HWND d, UINT id, const wchar_t* text) { ::SetDlgItemTextW(d, int(id), text); };
    Prompter::ClearLog();
    // The steps follow the windows as they open. An OK with 30 is refused and raises the range
    // message, the second step answers that, and the third finds the same dialog still open, types
    // 60 and cancels.
    Prompter::ScriptSteps({
        {0, [&](HWND d) { type(d, A::kAngle, L"30"); ::SendMessageW(d, WM_COMMAND, IDOK, 0); }, L""},
        {IDOK, nullptr, L""}, // the range message; the dialog stays
        {0, [&](HWND d) { type(d, A::kAngle, L"60"); ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }, L""},
    });
    Click(page, W::kAdvanced);
    // No step may be left over. That proves the range message came and the dialog stayed open
    // after it.
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    Prompter::ClearScript();
    bool rangeShown = false;
    // The limit is looked for as "45" in the prompts, so the check does not depend on the rest of
    // the message's wording.
    for (const auto& prompt : Prompter::Log())
        rangeShown = rangeShown || prompt.text.find(L"45") != std::wstring::npos;
    EXPECT_TRUE(rangeShown);
    EXPECT_FLOAT_EQ(page.wallAngle, angleBefore) << "Cancel keeps the values";
    Prompter::ScriptSteps({
        {0, [&](HWND d) { type(d, A::kAngle, L"60"); type(d, A::kIterations, L"5"); ::SendMessageW(d, WM_COMMAND, IDOK, 0); }, L""},
    });
    Click(page, W::kAdvanced);
    Prompter::ClearScript();
    EXPECT_FLOAT_EQ(page.wallAngle, 60.0f);
    EXPECT_EQ(page.iterations, 5);
    // OK carries the values past the page into the settings a run uses; the iterations are called
    // passes there.
    EXPECT_FLOAT_EQ(dialog->Views().thickness.wallAngle, 60.0f);
    EXPECT_EQ(dialog->Views().thickness.passes, 5);
}

TEST_F(AnalysisDialog, RoughnessBoxesFollowTheTables)
{
    using R = CDlgPQAnalysisPageSurfaceRoughness;
    const std::string folder = s.folder.File("roughness");
    std::filesystem::create_directories(folder);
    // Column A has 3 in row 1 and nothing usable in row 2, where the cell is 0; column B has 4 and
    // 5. Changing the column therefore changes the rows on offer.
    const std::vector<std::tuple<int, int, std::wstring>> cells = {
        {1, 2, L"A"}, {1, 3, L"B"}, {2, 1, L"1"}, {2, 2, L"3"}, {2, 3, L"4"}, {3, 1, L"2"}, {3, 2, L"0"}, {3, 3, L"5"}};
    WriteWorkbook(folder + "/Mould.xls", cells);
    // The second name begins with the first, which the search by a stored name needs further down.
    WriteWorkbook(folder + "/Mould plus.xls", cells);
    {
        std::ofstream bad(folder + "/Zbroken.xls");
        bad << "not a workbook";
    }
    dialog.reset();
    subject.roughnessFolder = hvn::win::Utf8ToWide(folder);
    Prompter::ClearLog();
    dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
    // The tables are read in the constructor: the prompt is there before the window has been
    // created.
    EXPECT_EQ(Prompter::Log().size(), 1u) << "one error box for the broken workbook";
    ASSERT_TRUE(dialog->Create());
    ASSERT_EQ(dialog->Tables().size(), 2u);
    ASSERT_TRUE(dialog->SelectPage(R::kKey));
    auto* page = dynamic_cast<R*>(dialog->ActivePage());
    ASSERT_NE(page, nullptr);
    const auto box = [&](UINT id) { return page->GetDlgItem(int(id))->GetSafeHwnd(); };
    // Without a stored choice the boxes start at their first entries: table "Mould", column A, row
    // 1 and so the angle 3.
    EXPECT_EQ(R::Selected(box(R::kTableBox)), std::optional<std::wstring>(L"Mould"));
    EXPECT_EQ(R::Selected(box(R::kColumnBox)), std::optional<std::wstring>(L"A"));
    EXPECT_EQ(::SendMessageW(box(R::kRowBox), CB_GETCOUNT, 0, 0), 1) << "row 2 has no angle for A";
    EXPECT_EQ(Text(*page, R::kAngle), L"3.00");
    // Column B: both rows; row 2 chosen gives 5.
    ::SendMessageW(box(R::kColumnBox), CB_SETCURSEL, 1, 0);
    // Setting a selection by message raises no change notice, so the handler is called by hand,
    // here and after the row is chosen.
    page->OnColumnChange();
    ASSERT_EQ(::SendMessageW(box(R::kRowBox), CB_GETCOUNT, 0, 0), 2);
    ::SendMessageW(box(R::kRowBox), CB_SETCURSEL, 1, 0);
    page->OnRowChange();
    EXPECT_EQ(Text(*page, R::kAngle), L"5.00");
    EXPECT_EQ(dialog->Views().roughnessColumn, L"B");
    // Column A has no angle in row 2: the row box moves to the first row it keeps.
    ::SendMessageW(box(R::kColumnBox), CB_SETCURSEL, 0, 0);
    page->OnColumnChange();
    EXPECT_EQ(::SendMessageW(box(R::kRowBox), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(R::Selected(box(R::kRowBox)), std::optional<std::wstring>(L"1"));
    EXPECT_EQ(Text(*page, R::kAngle), L"3.00");
    // The typed angle runs.
    page->SetDlgItemText(int(R::kAngle), L"1.5");
    Prompter::ClearLog();
    // The angle of 1.5 stands in neither table. The run takes what the edit holds, not the chosen
    // cell, and then disables its button.
    Click(*page, R::kRun);
    EXPECT_TRUE(dialog->Views().roughnessSet);
    EXPECT_FLOAT_EQ(dialog->Views().roughnessAngle, 1.5f);
    EXPECT_FALSE(Enabled(*page, CDlgPQAnalysisPage::kRun));
    EXPECT_EQ(Prompter::Log().size(), 1u);
    // A stored table name brings back the first table that begins with it, then the stored
    // column and row, and the angle of that cell.
    const std::pair<const wchar_t*, const wchar_t*> stored[] = {
        {L"Mould", L"Mould"}, {L"Mould p", L"Mould plus"}, {L"Mou", L"Mould"}};
    // "Mould" and "Mou" both begin two table names, and the first in order wins; "Mould p" fits
    // the longer name alone.
    for (const auto& [name, table] : stored) {
        // Another page is shown first, because the stored names are read back on entering the
        // roughness page.
        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
        dialog->Views().roughnessTable = name;
        dialog->Views().roughnessColumn = L"B";
        dialog->Views().roughnessRow = L"2";
        ASSERT_TRUE(dialog->SelectPage(R::kKey));
        EXPECT_EQ(R::Selected(box(R::kTableBox)), std::optional<std::wstring>(table)) << name;
        EXPECT_EQ(R::Selected(box(R::kColumnBox)), std::optional<std::wstring>(L"B")) << name;
        EXPECT_EQ(R::Selected(box(R::kRowBox)), std::optional<std::wstring>(L"2")) << name;
        EXPECT_EQ(Text(*page, R::kAngle), L"5.00") << name;
    }
}

// In a scene the result is the quoted part's twin, shown in its place while the view shows;
// without one it shows on the quoted part itself. Either way the part is as before afterwards.
TEST_F(AnalysisDialog, CurvatureRunShowsInThePartsPlaceWhileItsViewShows)
{
    using C = CDlgPQAnalysisPageCurvature;
    // True as soon as one triangle differs from the uncoloured state, so it tells a part with a
    // result on it from one left alone.
    const auto coloured = [](CorvanCore::Part& p) {
        bool any = false;
        p.GetStl()->ForEachTriangle(
            [&](MStlTriangle* t) { any = any || !ColorsEqual(GetTriangleColor(*p.GetStl(), t), STL_NO_COLOR); });
        return any;
    };
    for (const bool inScene : {true, false}) {
        if (!inScene) {
            // Without a scene there is nowhere to put a twin. A new window is needed, since the
            // former one works with the subject it got.
            subject.scene = nullptr;
            dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
            ASSERT_TRUE(dialog->Create());
        }
        ASSERT_TRUE(dialog->SelectPage(C::kTitle));
        CDlgPQAnalysisPage* page = dialog->ActivePage();
        ASSERT_NE(dynamic_cast<C*>(page), nullptr);
        EXPECT_EQ(Text(*page, C::kLengthB), L"10.000");
        page->SetDlgItemText(int(C::kPasses), L"1");
        Click(*page, CDlgPQAnalysisPage::kRun);
        EXPECT_TRUE(dialog->Views().curvatureSet);
        EXPECT_EQ(dialog->Views().curvature.count, 1);
        ASSERT_NE(dialog->Views().CurvatureResultPart(), nullptr);
        CorvanCore::Part* twin = dialog->Views().CurvaturePart();
        EXPECT_EQ(twin != nullptr, inScene);
        // In the scene the quoted part is hidden and stays uncoloured while the twin carries the
        // result. Without a scene the part stays visible and carries the colours itself.
        EXPECT_EQ(part->IsVisible(), !inScene);
        EXPECT_EQ(coloured(*part), !inScene);
        if (twin) {
            EXPECT_EQ(SceneParts(), std::vector<CorvanCore::Part*>{twin});
            EXPECT_TRUE(twin->IsVisible());
            EXPECT_TRUE(coloured(*twin));
        }
        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
        EXPECT_TRUE(part->IsVisible()) << inScene;
        EXPECT_FALSE(coloured(*part)) << inScene;
        if (twin)
            EXPECT_FALSE(twin->IsVisible());
        ASSERT_TRUE(dialog->SelectPage(C::kTitle));
        // Coming back shows the kept result again without a run, and so hides the part again where
        // there is a twin.
        EXPECT_EQ(part->IsVisible(), !inScene);
        // The twin leaves the scene here, so its pointer must not be used after this line.
        dialog->ResetAnalyses();
        EXPECT_TRUE(part->IsVisible()) << inScene;
        EXPECT_TRUE(SceneParts().empty());
    }
}

TEST_F(AnalysisDialog, AllAnalysesRunTheTickedOnesThroughTheirPages)
{
    using A = CDlgPQAllAnalyses;
    const auto tick = [](HWND d, UINT id, bool on) {
        ::SendMessageW(::GetDlgItem(d, int(id)), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    // Every box cleared: nothing runs, the orientation view shows.
    Prompter::ScriptSteps({{0, [&](HWND d) {
                               // Each box is cleared by name, so the test does not lean on the
                               // state the dialog opens with.
                               for (UINT id : {A::kWallCheck, A::kDraftCheck, A::kRoughnessCheck, A::kPartingCheck,
                                               A::kUndercutCheck, A::kMillCheck})
                                   tick(d, id, false);
                               ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                           }, L""}});
    shown.clear();
    {
        A all(dialog.get(), &host);
        all.DoModal();
    }
    Prompter::ClearScript();
    // One notice: with nothing to run, no analysis page was entered on the way to the orientation
    // view.
    EXPECT_EQ(shown, std::vector<int>{kOrientationView});
    EXPECT_FALSE(dialog->Views().thicknessSet);
    EXPECT_FALSE(dialog->Views().draftSet);
    // Wall thickness and draft with the typed values; no roughness workbook, so its check
    // runs with empty texts.
    Prompter::ScriptSteps({{0, [&](HWND d) {
                               ::SetDlgItemTextW(d, int(A::kMaximum), L"4");
                               ::SetDlgItemTextW(d, int(A::kDraftAngle), L"3");
                               ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                           }, L""}});
    // Forgets the notices of the first run, so the order checked below belongs to this run alone.
    shown.clear();
    {
        A all(dialog.get(), &host);
        all.DoModal();
    }
    Prompter::ClearScript();
    EXPECT_TRUE(dialog->Views().thicknessSet);
    EXPECT_EQ(dialog->Views().thickness.maximum, Mm(4));
    EXPECT_TRUE(dialog->Views().draftSet);
    EXPECT_FLOAT_EQ(dialog->Views().draftAngle, 3.0f);
    // The boxes were left as the dialog opened them, and the results show that all six analyses
    // ran.
    EXPECT_TRUE(dialog->Views().roughnessSet);
    EXPECT_EQ(dialog->Views().roughnessTable, L"");
    EXPECT_TRUE(dialog->Views().partingSet);
    EXPECT_TRUE(dialog->Views().undercutSet);
    EXPECT_TRUE(dialog->Views().millSet);
    // The pages are entered one after another, the parting line and the undercut before the wall
    // thickness, and the orientation view closes the run. The list fails on a changed order as
    // well as on a missing page.
    EXPECT_EQ(shown, (std::vector<int>{kPartingLineView, kUndercutView, kWallThicknessView, kDraftView, kRoughnessView,
                                       kMillView, kOrientationView}));
}

TEST_F(AnalysisDialog, ExportWritesTheResultAndThePinSideFileOnlyWithAPin)
{
    using W = CDlgPQAnalysisPageWallThickness;
    auto& page = WallPage();
    Click(page, W::kRun);
    ASSERT_TRUE(page.ResultsShown());
    const std::string plain = s.folder.File("plain.stl"), pinned = s.folder.File("pinned.stl");
    // The file dialog is answered by a scripted step that gives OK and the path; the script is
    // cleared so that no leftover answer reaches a later prompt.
    const auto exportTo = [&](const std::string& path) {
        Prompter::ScriptSteps({{IDOK, nullptr, hvn::win::Utf8ToWide(path)}});
        Click(page, CDlgPQAnalysisPage::kExport);
        Prompter::ClearScript();
    };
    exportTo(plain);
    ASSERT_TRUE(std::filesystem::exists(plain));
    EXPECT_FALSE(std::filesystem::exists(s.folder.File("plain.ejp")));
    // The pin's number is what makes the export write a second file beside the STL, under the same
    // name with another ending.
    EjectorPins::SetEjectorPinId(*part, 0x01020304u);
    exportTo(pinned);
    ASSERT_TRUE(std::filesystem::exists(pinned));
    std::ifstream side(s.folder.File("pinned.ejp"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(side)), {});
    // The file holds the four bytes of the number and nothing else, the lowest first: 0x01020304
    // becomes 4, 3, 2, 1.
    EXPECT_EQ(bytes, (std::vector<char>{4, 3, 2, 1}));
    // A file that cannot be opened is told, and nothing is written, the side file neither.
    const std::string unreachable = s.folder.File("no/such/folder/part.stl");
    Prompter::ClearLog();
    exportTo(unreachable);
    // Asserted because reading the last entry of an empty log would be undefined.
    ASSERT_FALSE(Prompter::Log().empty());
    EXPECT_EQ(Prompter::Log().back().text, quotation::ResourceText(CDlgPQAnalysisPage::kCannotOpenText));
    EXPECT_FALSE(std::filesystem::exists(unreachable));
    // The side file must not outlive a failed export, although the part carries a pin by now.
    EXPECT_FALSE(std::filesystem::exists(s.folder.File("no/such/folder/part.ejp")));
}

TEST_F(AnalysisDialog, DraftAngleChecksRunAndLegend)
{
    using D = CDlgPQAnalysisPageDraft;
    ASSERT_TRUE(dialog->SelectPage(D::kTitle));
    auto* page = dynamic_cast<D*>(dialog->ActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dialog->Views().ViewKind(), kDraftView);
    // A negative angle: told, the edit takes the focus, nothing runs.
    page->SetDlgItemText(int(D::kAngle), L"-1");
    Prompter::ClearLog();
    Click(*page, D::kRun);
    // One prompt, with the text for negative angles; a second one would mean that the run went on
    // after the refusal.
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(D::kNegativeText));
    EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(int(D::kAngle)));
    EXPECT_FALSE(dialog->Views().draftSet);
    // Angle 0 runs, with a legend of zero width; the box's side walls have no draft.
    page->SetDlgItemText(int(D::kAngle), L"0");
    Prompter::ClearLog();
    Click(*page, D::kRun);
    EXPECT_TRUE(dialog->Views().draftSet);
    ASSERT_NE(dialog->Views().DraftResultPart(), nullptr);
    EXPECT_FLOAT_EQ(page->Legend()->Bar().minimum, 0.0f);
    EXPECT_FLOAT_EQ(page->Legend()->Bar().maximum, 0.0f);
    // Both ends of the legend are 0, so the step between the labels has to be 0 too.
    EXPECT_FLOAT_EQ(page->Legend()->Bar().labelStep, 0.0f);
    EXPECT_TRUE(page->Legend()->Bar().symmetric);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    page->SetDlgItemText(int(D::kAngle), L"2");
    Prompter::ClearLog();
    Click(*page, D::kRun);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    // The run reports something other than the text with this number, because the vertical walls
    // fall short of 2 degrees.
    EXPECT_NE(Prompter::Log()[0].text, quotation::ResourceText(35377)) << "the side walls lack draft";
    // The legend is symmetric about 0. It reaches from -2 to 2, a width of 4, and a step of 0.4
    // divides that into ten parts.
    EXPECT_FLOAT_EQ(page->Legend()->Bar().minimum, -2.0f);
    EXPECT_FLOAT_EQ(page->Legend()->Bar().labelStep, 0.4f);
}

TEST_F(AnalysisDialog, PartingLineValuesReachTheSettingsOnARunOrABorderCheck)
{
    using P = CDlgPQAnalysisPagePartingLine;
    ASSERT_TRUE(dialog->SelectPage(P::kKey));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    ASSERT_NE(dynamic_cast<P*>(page), nullptr);
    EXPECT_EQ(dialog->Views().ViewKind(), kPartingLineView);
    EXPECT_EQ(Text(*page, P::kBandAngle), L"0.200");
    // Leaving after an edit keeps the settings' values.
    page->SetDlgItemText(int(P::kBandAngle), L"5");
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    // Setting the text alone does not store it. The settings still hold 0.2, while the edit on the
    // kept page shows the typed 5 again.
    EXPECT_FLOAT_EQ(dialog->Views().partingBandAngle, 0.2f);
    ASSERT_TRUE(dialog->SelectPage(P::kKey));
    EXPECT_EQ(Text(*page, P::kBandAngle), L"5.000");
    // The hidden-lines check follows the border check; a click stores the values.
    Click(*page, P::kBorders);
    // Clicking the check reads the whole page, so the band angle typed earlier reaches the
    // settings without a run.
    EXPECT_FLOAT_EQ(dialog->Views().partingBandAngle, 5.0f);
    EXPECT_FALSE(Enabled(*page, P::kHiddenBorders));
    // The first click switched the borders off, and with them the check for hidden lines; this one
    // switches both back.
    Click(*page, P::kBorders);
    EXPECT_TRUE(Enabled(*page, P::kHiddenBorders));
    // An angle beyond 90 runs clamped; the run colours the part while the view shows.
    page->SetDlgItemText(int(P::kBandAngle), L"120");
    Prompter::ClearLog();
    Click(*page, P::kExport);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    // The export without a run gives the missing-result text, although the border clicks have
    // already stored values.
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(36116));
    Click(*page, CDlgPQAnalysisPage::kRun);
    EXPECT_TRUE(dialog->Views().partingSet);
    // 120 was typed; the settings hold the limit that the run really used.
    EXPECT_FLOAT_EQ(dialog->Views().partingBandAngle, 90.0f);
    // Starts true and is joined by "and", so one triangle without colour is enough to fail: the
    // run has to colour the whole part.
    bool coloured = true;
    part->GetStl()->ForEachTriangle(
        [&](MStlTriangle* t) { coloured = coloured && !ColorsEqual(GetTriangleColor(*part->GetStl(), t), STL_NO_COLOR); });
    EXPECT_TRUE(coloured);
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    part->GetStl()->ForEachTriangle(
        [&](MStlTriangle* t) { EXPECT_TRUE(ColorsEqual(GetTriangleColor(*part->GetStl(), t), STL_NO_COLOR)); });
}

TEST_F(AnalysisDialog, UndercutRunWaitsForANewLengthAndExportsPartAndSlabs)
{
    using U = CDlgPQAnalysisPageUndercut;
    ASSERT_TRUE(dialog->SelectPage(U::kTitle));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    ASSERT_NE(dynamic_cast<U*>(page), nullptr);
    EXPECT_EQ(Text(*page, U::kLength), L"0.050");
    EXPECT_EQ(dialog->Views().UndercutPart(), nullptr);
    Click(*page, CDlgPQAnalysisPage::kRun);
    ASSERT_TRUE(dialog->Views().undercutSet);
    // The result now fits the typed length, so there is nothing to run until the length changes.
    EXPECT_FALSE(Enabled(*page, CDlgPQAnalysisPage::kRun));
    // A plain box has no undercut; its projected surface goes to the quotation's reports.
    EXPECT_EQ(Text(*page, U::kArea), L"0.000");
    // Seen along the height, the slab covers 20 mm by 20 mm, which makes 400.
    EXPECT_NEAR(reportedSurface, 400.0, 0.5);
    ASSERT_NE(dialog->Views().UndercutBody(), nullptr);
    // The page compares the value, not the fact that the text was set. The same 0.050 leaves the
    // button off, and 0.1 turns it on.
    page->SetDlgItemText(int(U::kLength), L"0.050");
    EXPECT_FALSE(Enabled(*page, CDlgPQAnalysisPage::kRun)) << "the same length again";
    page->SetDlgItemText(int(U::kLength), L"0.1");
    EXPECT_TRUE(Enabled(*page, CDlgPQAnalysisPage::kRun));
    // Export: the part's triangles, then the slabs'.
    const std::string path = s.folder.File("undercut.stl");
    Prompter::ScriptSteps({{IDOK, nullptr, hvn::win::Utf8ToWide(path)}});
    Click(*page, CDlgPQAnalysisPage::kExport);
    Prompter::ClearScript();
    uint32_t count = 0;
    FacetColours(path, count);
    // The header's count must be the sum of both meshes; either one missing from the file would
    // show as a smaller number.
    EXPECT_EQ(count, CollectTriangles(*part->GetStl()).size() + CollectTriangles(*dialog->Views().UndercutBody()).size());
}

// An undercut result the quotation read from its file shows its area on the page again.
TEST_F(AnalysisDialog, AReadUndercutResultShowsItsAreaAgain)
{
    using U = CDlgPQAnalysisPageUndercut;
    // The window of the fixture goes first, so that the filled record meets a new window and not
    // one already open.
    dialog.reset();
    record.undercutMesh = std::make_unique<MStlBase>();
    fixtures::AddBox(*record.undercutMesh, 0, 0, -Mm(6), Mm(20), Mm(20), -Mm(5));
    record.undercutRequested = true;
    // An area that no run on this slab would give, so the page can have it from the record alone.
    record.undercutArea = 12.5;
    record.projectedSurface = 400.0;
    dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
    ASSERT_TRUE(dialog->Create());
    ASSERT_TRUE(dialog->SelectPage(U::kTitle));
    EXPECT_EQ(Text(*dialog->ActivePage(), U::kArea), L"12.500");
    // The value is passed on without being computed again, so it is compared exactly.
    EXPECT_EQ(dialog->Views().projectedSurface, 400.0);
}

TEST_F(AnalysisDialog, SinkMarkPageExportsTheThicknessResult)
{
    using K = CDlgPQAnalysisPageSinkMark;
    ASSERT_TRUE(dialog->SelectPage(K::kKey));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    ASSERT_NE(dynamic_cast<K*>(page), nullptr);
    EXPECT_EQ(dialog->Views().ViewKind(), kSinkMarkView);
    EXPECT_EQ(Text(*page, K::kThickness), L"1.000");
    Prompter::ClearLog();
    Click(*page, CDlgPQAnalysisPage::kExport);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    // The sink-mark page has no result of its own to export: without a thickness result it gives
    // the same text as the wall-thickness page.
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(36116));
    // Thick walls of 2 mm against 3 mm: two thirds are 2 mm, so nothing lies above them.
    page->SetDlgItemText(int(K::kThickness), L"3.5");
    Prompter::ClearLog();
    Click(*page, CDlgPQAnalysisPage::kRun);
    // On failure the text of the first prompt is printed, since a refused run gives its reason
    // there.
    ASSERT_TRUE(dialog->Views().sinkMarkSet) << (Prompter::Log().empty() ? "" : hvn::win::WideToUtf8(Prompter::Log()[0].text));
    ASSERT_NE(dialog->Views().ThicknessResultPart().mesh, nullptr);
    // Counts the triangles that the view has taken out of sight on the twin.
    size_t hidden = 0;
    ASSERT_NE(ThicknessShown(), nullptr);
    EXPECT_FALSE(part->IsVisible()) << "behind its twin";
    ThicknessShown()->ForEachTriangle([&](MStlTriangle* t) { hidden += t->IsVisible() ? 0 : 1; });
    EXPECT_GT(hidden, 0u);
    // Leaving the view shows the whole part again.
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    // The hiding was done on the twin's mesh, so the quoted part must come back whole.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { EXPECT_TRUE(t->IsVisible()); });
    EXPECT_TRUE(part->IsVisible());
    EXPECT_FALSE(dialog->Views().ThicknessPart()->IsVisible());
}

TEST_F(AnalysisDialog, MillRefusesAZeroDiameterAndShowsItsBands)
{
    using M = CDlgPQAnalysisPageMill;
    ASSERT_TRUE(dialog->SelectPage(M::kTitle));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    ASSERT_NE(dynamic_cast<M*>(page), nullptr);
    page->SetDlgItemText(int(M::kDiameter), L"0");
    Prompter::ClearLog();
    // A diameter of 0 is refused before anything is computed: one prompt, and the settings stay
    // unset.
    Click(*page, CDlgPQAnalysisPage::kRun);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].text, quotation::ResourceText(M::kBadValuesText));
    EXPECT_FALSE(dialog->Views().millSet);
    page->SetDlgItemText(int(M::kDiameter), L"2");
    Click(*page, M::kInside);
    Click(*page, CDlgPQAnalysisPage::kRun);
    EXPECT_TRUE(dialog->Views().millSet);
    // The side chosen on the page is stored with the run.
    EXPECT_EQ(dialog->Views().millSide, 1);
}

// The slabs and bands stand in the scene as parts of their own: named after the quoted part
// and the analysis, in the result colour, shown in their own view only, replaced by a new
// run (undo brings the former back) and gone with the results.
TEST_F(AnalysisDialog, UndercutAndMillResultsStandInTheSceneAsPartsOfTheirOwn)
{
    // The manager records the runs as steps, which the undo further down needs.
    OperationManager manager;
    part->SetName(L"box");
    using U = CDlgPQAnalysisPageUndercut;
    ASSERT_TRUE(dialog->SelectPage(U::kTitle));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    Click(*page, CDlgPQAnalysisPage::kRun);
    CorvanCore::Part* slabs = dialog->Views().UndercutPart();
    ASSERT_NE(slabs, nullptr);
    EXPECT_EQ(SceneParts(), std::vector<CorvanCore::Part*>{slabs});
    EXPECT_EQ(slabs->GetName(), L"box - " + quotation::ResourceText(U::kTitle));
    // The part in the scene has as many triangles as the result body, so nothing was lost on the
    // way into the scene.
    EXPECT_EQ(slabs->GetStl()->CountTriangles(), dialog->Views().UndercutBody()->CountTriangles());
    EXPECT_TRUE(slabs->IsVisible());
    // The colour is read from the part's material: full red and no blue.
    const MColor colour = CorvanCore::GetOrCreatePartMaterial(*slabs)->GetColor();
    EXPECT_FLOAT_EQ(colour.red, 1.0f);
    EXPECT_FLOAT_EQ(colour.blue, 0.0f);
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    EXPECT_FALSE(slabs->IsVisible());
    ASSERT_TRUE(dialog->SelectPage(U::kTitle));
    EXPECT_TRUE(slabs->IsVisible());

    page = dialog->ActivePage();
    // A new length is needed, because the run button is off while the length matches the last
    // result.
    page->SetDlgItemText(int(U::kLength), L"0.1");
    Click(*page, CDlgPQAnalysisPage::kRun);
    CorvanCore::Part* again = dialog->Views().UndercutPart();
    ASSERT_NE(again, nullptr);
    // The list is compared as a whole: the new slabs stand there and the former ones do not.
    EXPECT_EQ(SceneParts(), std::vector<CorvanCore::Part*>{again}) << "the former slabs were replaced";
    ASSERT_TRUE(manager.Undo());
    ASSERT_EQ(SceneParts().size(), 1u);
    EXPECT_EQ(SceneParts()[0]->GetName(), L"box - " + quotation::ResourceText(U::kTitle));
    // The views must follow the undo and point to the part that came back, not to the one that was
    // taken away. The part is looked up in the scene, because the pointer from before the second
    // run may no longer hold.
    EXPECT_EQ(dialog->Views().UndercutPart(), SceneParts()[0]) << "the former slabs are the result again";

    using M = CDlgPQAnalysisPageMill;
    ASSERT_TRUE(dialog->SelectPage(M::kTitle));
    Click(*dialog->ActivePage(), M::kInside);
    Click(*dialog->ActivePage(), CDlgPQAnalysisPage::kRun);
    CorvanCore::Part* bands = dialog->Views().MillPart();
    ASSERT_NE(bands, nullptr);
    EXPECT_TRUE(bands->IsVisible());
    EXPECT_EQ(bands->GetName(), L"box - " + quotation::ResourceText(M::kTitle));
    // The slabs and the bands stand side by side; a run replaces the result of its own analysis
    // and leaves the other's.
    EXPECT_EQ(SceneParts().size(), 2u);

    // A moved part discards the results: slabs and bands leave the scene.
    dialog->ResetAnalyses();
    EXPECT_EQ(dialog->Views().MillPart(), nullptr);
    EXPECT_TRUE(SceneParts().empty());
}

// The bands are findings: every triangle marked, in the scene part too, and exported in the
// marking colour. The quoted part is seen through while they show, and is afterwards as
// transparent as before.
TEST_F(AnalysisDialog, MillMarksItsBandsAndSeesThePartThroughWhileTheyShow)
{
    using M = CDlgPQAnalysisPageMill;
    CorvanCore::PartMaterial& material = *CorvanCore::GetOrCreatePartMaterial(*part);
    // Both starting states are needed. With an opaque part alone, a view that simply made it
    // opaque on leaving would pass as well.
    for (const bool before : {false, true}) {
        material.SetTransparent(before);
        ASSERT_TRUE(dialog->SelectPage(M::kTitle));
        // Entering the page changes nothing by itself; the part is seen through once there are
        // bands to show.
        EXPECT_EQ(material.IsTransparent(), before) << "no bands yet";
        Click(*dialog->ActivePage(), M::kInside);
        Click(*dialog->ActivePage(), CDlgPQAnalysisPage::kRun);
        CorvanCore::Part* bands = dialog->Views().MillPart();
        ASSERT_NE(bands, nullptr);
        const size_t triangles = CollectTriangles(*bands->GetStl()).size();
        ASSERT_GT(triangles, 0u);
        // The marking covers the whole mesh, since the bands hold nothing but findings.
        EXPECT_EQ(bands->GetMarking()->CountMarkedTriangles(), triangles);
        EXPECT_TRUE(material.IsTransparent()) << before;
        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
        EXPECT_EQ(material.IsTransparent(), before);
        ASSERT_TRUE(dialog->SelectPage(M::kTitle));
        EXPECT_TRUE(material.IsTransparent()) << before;

        const std::string path = s.folder.File("mill.stl");
        Prompter::ScriptSteps({{IDOK, nullptr, hvn::win::Utf8ToWide(path)}});
        Click(*dialog->ActivePage(), CDlgPQAnalysisPage::kExport);
        Prompter::ClearScript();
        uint32_t count = 0;
        const std::vector<uint16_t> words = FacetColours(path, count);
        const MColor marked = CorvanCore::PartMaterial::GetMarkedTrianglesColor();
        // The marking colour goes through the same conversion and packing as in the export, so the
        // word can be compared bit by bit.
        const uint16_t word = PackStlFacetColor(ColourToColorref(marked.red, marked.green, marked.blue));
        // Comparing whole lists checks the number of facets along with their colours.
        EXPECT_EQ(words, std::vector<uint16_t>(triangles, word));

        dialog->ResetAnalyses();
        EXPECT_EQ(material.IsTransparent(), before) << "results gone";
    }
    material.SetTransparent(false);
    Click(*dialog->ActivePage(), CDlgPQAnalysisPage::kRun);
    // The last case closes the window while the part is seen through, with no change of page
    // before it that could have restored the part.
    ASSERT_TRUE(material.IsTransparent());
    dialog.reset();
    EXPECT_FALSE(material.IsTransparent()) << "the window closed";
}

// A project saved while a view hides the quoted part behind its twin or sees through it
// keeps the part as it is of its own; leaving the view gives back its selection too.
TEST_F(AnalysisDialog, ProjectSavedDuringAViewKeepsThePartsOwnStateAndLeavingReselectsIt)
{
    CorvanCore::Database* db = app.GetDatabase();
    CorvanCore::Part* quoted = QuoteAPartInTheScene();
    ASSERT_TRUE(dialog->GetSafeHwnd());
    CorvanCore::PartMaterial& material = *CorvanCore::GetOrCreatePartMaterial(*quoted);
    for (const auto& [title, hides] : kHoldingViews) {
        // Selected beforehand, so the file and the return from the view have a selection to keep.
        quoted->SetSelected(true);
        ASSERT_NO_FATAL_FAILURE(RunAHoldingView(title, hides));
        // The two views hold the part in opposite ways: one hides it and leaves it opaque, the
        // other leaves it visible and makes it transparent.
        ASSERT_EQ(!quoted->IsVisible(), hides) << title;
        ASSERT_EQ(material.IsTransparent(), !hides) << title;
        EXPECT_FALSE(quoted->IsSelected() && hides);

        const std::string file = s.folder.File("during-view.corvan");
        ProjectFileWriteContext context(db);
        context.plainFile = true;
        CorvanSAXProjectFile root;
        ASSERT_TRUE(Save(context, root, hvn::win::Utf8ToWide(file))) << title;
        // The container's records are not plain zip: the same writer into plain XML for xmllint.
        const std::string xml = s.folder.File("during-view.xml");
        {
            // The block ends the writer's life before xmllint opens the file.
            MSAXWriter writer;
            ASSERT_TRUE(writer.OpenXMLBase64(hvn::win::Utf8ToWide(xml).c_str()));
            CorvanSAXProjectFile plain;
            EXPECT_TRUE(plain.WriteProject(writer, context));
            ASSERT_TRUE(writer.Close());
        }
        EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
        for (const char* part : {"Visible", "Selected"}) {
            // The query finds the part whose name is "quoted" and gives the text of one of its
            // child elements. Matching by local name keeps it free of namespaces. The result goes
            // through a file, since the call returns just the exit code.
            const std::string query = "xmllint --xpath \"string(//*[local-name()='Part'][*[local-name()='Name']="
                                      "'quoted']/*[local-name()='" +
                                      std::string(part) + "'])\" '" + xml + "' > '" + xml + ".out'";
            ASSERT_EQ(std::system(query.c_str()), 0) << part;
            std::ifstream out(xml + ".out");
            std::string value;
            out >> value;
            EXPECT_EQ(value, "true") << title << ' ' << part;
        }

        // Loading into a second database keeps the open scene out of the check.
        CorvanCore::Database target;
        CorvanReadContext read(&target);
        CorvanSAXProjectFile loader;
        ASSERT_TRUE(Load(read, loader, hvn::win::Utf8ToWide(file))) << title;
        std::vector<CorvanCore::IDataItem*> items;
        target.GetAllItems(items);
        int found = 0;
        for (CorvanCore::IDataItem* item : items)
            if (auto* p = dynamic_cast<CorvanCore::Part*>(item)) {
                // The view's result part is in the scene too and may come back from the file, so
                // the part is picked by its name.
                if (p->GetName() == L"quoted") {
                    ++found;
                    EXPECT_TRUE(p->IsVisible()) << title;
                    EXPECT_TRUE(p->IsSelected()) << title;
                    EXPECT_FALSE(CorvanCore::GetOrCreatePartMaterial(*p)->IsTransparent()) << title;
                }
                // Each loaded part's mesh is taken out of the index before the local database goes
                // out of scope.
                Corvan::RemovePartIndex(p->GetStl());
            }
        // Without this count the checks in the loop would pass silently if the file held no such
        // part.
        EXPECT_EQ(found, 1) << title;

        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
        EXPECT_TRUE(quoted->IsVisible()) << title;
        EXPECT_TRUE(quoted->IsSelected()) << title;
        EXPECT_FALSE(material.IsTransparent()) << title;
        // Drops the result so that the next view starts without the parts of this one.
        dialog->ResetAnalyses();
    }
}

// A step taken while a view hides the quoted part or sees through it records the part as it
// is of its own: undone after the view let go, it brings back none of the view's look.
TEST_F(AnalysisDialog, AStepTakenDuringAViewUndoesToThePartsOwnState)
{
    OperationManager manager;
    CorvanCore::Part* quoted = QuoteAPartInTheScene();
    ASSERT_TRUE(dialog->GetSafeHwnd());
    CorvanCore::PartMaterial& material = *CorvanCore::GetOrCreatePartMaterial(*quoted);
    // Taken before a view touches the material. The flag alone would not show an alpha value left
    // behind.
    const float ownAlpha = material.GetColor().alpha;
    for (const auto& [title, hides] : kHoldingViews) {
        // Each case starts from the part's own look, whatever the one before left.
        material.SetTransparent(false);
        quoted->SetSelected(true);
        ASSERT_NO_FATAL_FAILURE(RunAHoldingView(title, hides));
        ASSERT_EQ(!quoted->IsVisible(), hides) << title;
        ASSERT_EQ(material.IsTransparent(), !hides) << title;
        {
            // The step closes at the end of this block, while the view still holds the part; what
            // it recorded is what the undo brings back.
            CorvanCore::UndoableActionScope step(kColourStep);
            quoted->SetName(L"coloured");
        }
        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
        // The view has let go and the part looks like itself again, so a wrong look after the undo
        // can come only from the recorded step.
        ASSERT_TRUE(quoted->IsVisible() && quoted->IsSelected() && !material.IsTransparent()) << title;
        ASSERT_TRUE(manager.Undo()) << title;
        // The name proves that the undo really took back this step.
        EXPECT_EQ(quoted->GetName(), L"quoted") << title << ": the step was undone";
        EXPECT_TRUE(quoted->IsVisible()) << title;
        EXPECT_TRUE(quoted->IsSelected()) << title;
        EXPECT_FALSE(material.IsTransparent()) << title;
        EXPECT_FLOAT_EQ(material.GetColor().alpha, ownAlpha) << title;
        dialog->ResetAnalyses();
    }
}

TEST_F(AnalysisDialog, DesignStudyButtonsFollowTheToolingStage)
{
    int stage = 0;
    dialog->Views();
    // The subject is the dialog's copy: a new window with a stage source.
    subject.toolingStage = [&stage] { return stage; };
    dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
    ASSERT_TRUE(dialog->Create());
    using S = CDlgPQAnalysisPageDesignStudy;
    // Each row gives a stage and then whether the setup, back, preview and settings buttons are
    // enabled at it.
    const std::tuple<int, bool, bool, bool, bool> cases[] = {
        {0, false, false, false, false}, {2, false, false, true, false}, {3, true, false, false, false},
        {4, true, true, false, true},   {8, false, false, false, true},
    };
    for (const auto& [at, setup, back, preview, settings] : cases) {
        // The callback holds a reference to this variable, so the page reads the new stage when it
        // is entered next.
        stage = at;
        ASSERT_TRUE(dialog->SelectPage(S::kTitle));
        CWnd& page = *dialog->ActivePage();
        EXPECT_EQ(Enabled(page, 33693), setup) << at;
        EXPECT_EQ(Enabled(page, 33688), back) << at;
        EXPECT_EQ(Enabled(page, 33699), preview) << at;
        EXPECT_EQ(Enabled(page, 33696), settings) << at;
        // Leaving the page makes the next round enter it again, which is when the buttons are set.
        ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    }
}

TEST_F(AnalysisDialog, WallThicknessDisplayCheckFollowsTheBackEndAndHidesEnds)
{
    using W = CDlgPQAnalysisPageWallThickness;
    auto& page = WallPage();
    // Kinds 2 and 8 turn the display check off and clear it; 3 and 7 turn it on and tick it. The
    // last kind leaves it ticked, which the rest of the test relies on.
    for (const auto& [kind, enabled] : {std::pair{2, false}, std::pair{8, false}, std::pair{3, true}, std::pair{7, true}}) {
        dialog->SetWallThicknessBackEndKind(kind);
        EXPECT_EQ(Enabled(page, W::kDisplay), enabled) << kind;
        EXPECT_EQ(page.GetDlgItem(int(W::kDisplay))->SendMessage(BM_GETCHECK) == BST_CHECKED, enabled) << kind;
    }
    // The 2 mm box measured against 3 to 5 mm: every wall at the thin end.
    Leave(page, W::kMaximum, L"5");
    Leave(page, W::kMinimum, L"3");
    Click(page, W::kRun);
    ASSERT_TRUE(page.ResultsShown());
    Click(page, W::kHideThin);
    EXPECT_TRUE(dialog->Views().thickness.hideThin);
    ASSERT_NE(ThicknessShown(), nullptr);
    // Counts on the twin, where the switch for the thin end hides the triangles.
    size_t hidden = 0;
    ThicknessShown()->ForEachTriangle([&](MStlTriangle* t) { hidden += t->IsVisible() ? 0 : 1; });
    EXPECT_GT(hidden, 0u);
    // Without the display the part shows itself.
    Click(page, W::kDisplay);
    // The click cleared the check, so the quoted part takes the twin's place, whole and without
    // colours, though the page is still the same.
    EXPECT_FALSE(dialog->Views().ThicknessPart()->IsVisible()) << "the twin steps aside";
    EXPECT_TRUE(part->IsVisible());
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        EXPECT_TRUE(t->IsVisible());
        EXPECT_TRUE(ColorsEqual(GetTriangleColor(*part->GetStl(), t), STL_NO_COLOR));
    });
}

TEST_F(AnalysisDialog, DraftBorderChecksAndTheFilterSharedWithRoughness)
{
    using D = CDlgPQAnalysisPageDraft;
    ASSERT_TRUE(dialog->SelectPage(D::kTitle));
    CDlgPQAnalysisPage* page = dialog->ActivePage();
    // The hidden lines and the redraw depend on the borders being shown, so both are off until
    // that check is set.
    EXPECT_FALSE(Enabled(*page, D::kHiddenBorders));
    EXPECT_FALSE(Enabled(*page, D::kRedraw));
    Click(*page, D::kBorders);
    EXPECT_TRUE(Enabled(*page, D::kHiddenBorders));
    EXPECT_TRUE(Enabled(*page, D::kRedraw));
    // The box's vertical walls lack the 2 degrees: with the filter they go from the view.
    Prompter::ClearLog();
    Click(*page, CDlgPQAnalysisPage::kRun);
    // The filter acts on the result already there, without another run.
    Click(*page, D::kFilter);
    EXPECT_TRUE(dialog->Views().draftFilter);
    size_t hidden = 0;
    // The draft result is shown on the quoted part itself, so the hidden triangles are counted
    // there and not on a twin.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { hidden += t->IsVisible() ? 0 : 1; });
    EXPECT_GT(hidden, 0u);
    // The roughness page shows the same switch.
    ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageSurfaceRoughness::kKey));
    CDlgPQAnalysisPage* roughness = dialog->ActivePage();
    // Both pages show one setting, so the check made on the draft page appears here.
    EXPECT_EQ(roughness->GetDlgItem(int(CDlgPQAnalysisPageSurfaceRoughness::kFilter))->SendMessage(BM_GETCHECK),
              BST_CHECKED);
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { EXPECT_TRUE(t->IsVisible()); });
}

// A key goes through the program's message filter from the window it is for: on a page's
// button as on the window itself, a shortcut of the main window runs its command.
TEST_F(AnalysisDialog, AFrameShortcutRunsWhereverTheWindowHasTheFocus)
{
    // Stands for the running program, whose filter sees a key before the window it is meant for.
    CWinApp winApp(L"analysis");
    testsupport::CommandFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    ACCEL shortcut{};
    shortcut.fVirt = FVIRTKEY;
    shortcut.key = VK_F12;
    shortcut.cmd = 33704;
    frame.m_hAccelTable = CreateAcceleratorTableW(&shortcut, 1);
    // The filter finds the shortcuts through the main window, so the frame has to be registered
    // before a key is pressed.
    winApp.m_pMainWnd = &frame;
    auto& page = WallPage();
    // Builds the message that a message loop would fetch and gives it to the filter. It is not
    // dispatched afterwards, so a command that ran came from the filter.
    const auto press = [&](HWND target, WPARAM key) {
        ::SetFocus(target);
        MSG msg{};
        msg.hwnd = target;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        winApp.PreTranslateMessage(&msg);
    };
    for (HWND target : {page.GetDlgItem(int(CDlgPQAnalysisPage::kRun))->GetSafeHwnd(), dialog->GetSafeHwnd()}) {
        // Cleared for each target, so the second cannot pass on the command of the first.
        frame.commands.clear();
        press(target, VK_F12);
        EXPECT_EQ(frame.commands, std::vector<UINT>{33704});
    }
    // A key the frame has no shortcut for stays the window's.
    frame.commands.clear();
    press(page.GetDlgItem(int(CDlgPQAnalysisPage::kRun))->GetSafeHwnd(), VK_F10);
    EXPECT_TRUE(frame.commands.empty());
    // The program lets go of the frame before the frame is destroyed, and the frame drops the
    // handle of the table that was just released.
    winApp.m_pMainWnd = nullptr;
    DestroyAcceleratorTable(frame.m_hAccelTable);
    frame.m_hAccelTable = nullptr;
    frame.DestroyWindow();
}

// A run cancelled in its progress keeps the last result and the colours it shows, on the
// quoted part (wall thickness) or on its twin (curvature).
TEST_F(AnalysisDialog, ACancelledRunKeepsTheLastResultAndItsColours)
{
    using C = CDlgPQAnalysisPageCurvature;
    // Takes the colours in the order of the triangles without the top byte, so two states of one
    // mesh can be compared as a whole.
    const auto colours = [](MStlBase& mesh) {
        std::vector<MStlColor> c;
        for (MStlTriangle* t : CollectTriangles(mesh))
            c.push_back(GetTriangleColor(mesh, t) & 0x00FFFFFFu);
        return c;
    };
    // The shown mesh and the result are functions, because both have to be looked up again after
    // the second run; a stored pointer would hide a replacement.
    struct Case {
        UINT page;
        std::function<MStlBase*()> shown;
        std::function<const MStlBase*()> result;
    };
    const Case cases[] = {
        {CDlgPQAnalysisPageWallThickness::kKey, [&] { return ThicknessShown(); },
         [&] { return dialog->Views().ThicknessResultPart().mesh.get(); }},
        {C::kTitle,
         [&]() -> MStlBase* {
             CorvanCore::Part* twin = dialog->Views().CurvaturePart();
             return twin ? twin->GetStl() : nullptr;
         },
         [&]() -> const MStlBase* { return dialog->Views().CurvatureResultPart(); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dialog->SelectPage(c.page));
        CDlgPQAnalysisPage& page = *dialog->ActivePage();
        if (c.page == C::kTitle)
            page.SetDlgItemText(int(C::kPasses), L"1");
        Click(page, CDlgPQAnalysisPage::kRun);
        MStlBase* shown = c.shown();
        ASSERT_NE(shown, nullptr) << c.page;
        const std::vector<MStlColor> before = colours(*shown);
        // At least one triangle must be coloured, or keeping the colours would prove nothing.
        ASSERT_NE(before, std::vector<MStlColor>(before.size(), STL_NO_COLOR & 0x00FFFFFFu)) << c.page;
        const MStlBase* result = c.result();
        {
            // While it lives, the recorder answers the questions of the progress and cancels; the
            // block ends it before the results are compared.
            StatusRecorder cancel;
            cancel.abortAt = 1;
            Click(page, CDlgPQAnalysisPage::kRun);
            // The run has to have asked at least once. Otherwise it was not cancelled but never
            // started, and the unchanged result would mean nothing.
            EXPECT_GT(cancel.questions, 0u) << c.page;
        }
        // The same mesh object, not an equal one: the cancelled run must not have put a new result
        // in its place.
        EXPECT_EQ(c.result(), result) << c.page;
        ASSERT_EQ(c.shown(), shown) << c.page;
        EXPECT_EQ(colours(*shown), before) << c.page;
    }
}

// The advanced parameters' Cancel still writes the maximum edge size to the preferences, and
// a new window takes the wall-thickness values from the preferences, not from what the
// quotation held.
TEST_F(AnalysisDialog, ThePreferencesCarryTheWallThicknessValuesToTheNextWindow)
{
    using W = CDlgPQAnalysisPageWallThickness;
    using A = CDlgPQAnalysisPageWallThicknessAdvParms;
    // The window made without preferences would store its values on the way out.
    dialog.reset();
    // While this object lives the current preferences exist, so the window made below finds them.
    CPreferencesRP preferences;
    ASSERT_NE(CurrentPricoraPreferences(), nullptr);
    CPreferencesRPPricoraAnalyses& a = *CurrentPricoraPreferences()->analyses;
    a.wallMaxThickness->SetValue(float(Mm(3)));
    a.wallMinThickness->SetValue(float(Mm(1)));
    a.maxEdgeSize->SetValue(float(Mm(2)));
    // The record gets other values than the preferences, so the edits show which of the two was
    // read.
    record.thickness.maximum = Mm(7);
    record.thickness.minimum = Mm(6);
    dialog = std::make_unique<CDlgPQAnalysis>(subject, &host);
    ASSERT_TRUE(dialog->Create());
    auto& page = WallPage();
    EXPECT_EQ(Text(page, W::kMaximum), L"3.000");
    EXPECT_EQ(Text(page, W::kMinimum), L"1.000");
    EXPECT_EQ(dialog->Views().thickness.maximum, Mm(3));
    EXPECT_EQ(dialog->Views().thickness.minimum, Mm(1));
    // The preference is held in mesh units, the page's field in the unit of the edits, so 2 mm
    // reads as 2.0 here.
    EXPECT_NEAR(page.maxEdgeSize, 2.0, 1e-9);

    // The preference is changed behind the page's back. Only a write by the dialog can turn the 9
    // back into the page's 2.
    a.maxEdgeSize->SetValue(float(Mm(9)));
    Prompter::ScriptSteps({{0, [](HWND d) {
                               ::SetDlgItemTextW(d, int(A::kMaxEdgeSize), L"5");
                               ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                           }, L""}});
    Click(page, W::kAdvanced);
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    Prompter::ClearScript();
    EXPECT_NEAR(page.maxEdgeSize, 2.0, 1e-9) << "Cancel keeps the value";
    // The typed 5 is dropped and the page's own 2 is written: Cancel refuses the edit but still
    // stores the value that was valid before it.
    EXPECT_FLOAT_EQ(a.maxEdgeSize->GetValue(), float(Mm(2))) << "and writes it again";

    // The window's values go back to the preferences when it closes.
    Leave(page, W::kMaximum, L"4");
    dialog.reset();
    // The maximum typed into the page was stored by the closing window, without a run.
    EXPECT_FLOAT_EQ(a.wallMaxThickness->GetValue(), float(Mm(4)));
}

// The quotation bound to another part: the part a view coloured, saw through or hid is given
// its own look back while it stands in the scene.
TEST_F(AnalysisDialog, AReplacedQuotedPartGetsItsOwnLookBack)
{
    CorvanCore::Database* db = app.GetDatabase();
    CorvanCore::Part* quoted = QuoteAPartInTheScene();
    ASSERT_TRUE(dialog->GetSafeHwnd());
    // The part that takes the first one's place; both stay in the scene through the loop.
    auto* other = new CorvanCore::Part(new MStlBase());
    fixtures::AddBox(*other->GetStl(), 0, 0, 0, Mm(10), Mm(10), Mm(3));
    db->MoveItemToDataSet(db->GetMainDataSet(), other, false);
    CorvanCore::PartMaterial& material = *CorvanCore::GetOrCreatePartMaterial(*quoted);
    const auto coloured = [](CorvanCore::Part& p) {
        bool any = false;
        p.GetStl()->ForEachTriangle(
            [&](MStlTriangle* t) { any = any || !ColorsEqual(GetTriangleColor(*p.GetStl(), t), STL_NO_COLOR); });
        return any;
    };
    // The wall thickness colours the part, the mill sees through it, the curvature hides it.
    for (const UINT view :
         {CDlgPQAnalysisPageWallThickness::kKey, CDlgPQAnalysisPageMill::kTitle, CDlgPQAnalysisPageCurvature::kTitle}) {
        // The round before left the other part bound, so the first is bound again before its view
        // runs.
        quotedNow = quoted;
        dialog->Views().PartBound();
        quoted->SetSelected(true);
        if (view == CDlgPQAnalysisPageWallThickness::kKey)
            Click(WallPage(), CDlgPQAnalysisPage::kRun);
        else
            ASSERT_NO_FATAL_FAILURE(RunAHoldingView(view, view == CDlgPQAnalysisPageCurvature::kTitle));
        // At least one of the three looks must have been taken on, whichever view is being tried.
        // If the part had stayed as it was, the checks below would pass without showing anything.
        ASSERT_TRUE(coloured(*quoted) || material.IsTransparent() || !quoted->IsVisible()) << view;
        quotedNow = other;
        dialog->Views().PartBound();
        // The views no longer show this part, yet it stands in the scene, so nothing else would
        // clear its colours or make it visible.
        EXPECT_FALSE(coloured(*quoted)) << view;
        EXPECT_FALSE(material.IsTransparent()) << view;
        EXPECT_TRUE(quoted->IsVisible()) << view;
        EXPECT_TRUE(quoted->IsSelected()) << view;
    }
}

// The wall-thickness result stands in the scene as the quoted part's twin: named after it,
// placed like it, shown in its place in the wall-thickness view only (the sink-mark view
// once that ran), replaced by a new run and gone with the results.
TEST_F(AnalysisDialog, TheThicknessResultStandsInTheSceneAsThePartsTwin)
{
    part->SetName(L"box");
    Click(WallPage(), CDlgPQAnalysisPage::kRun);
    CorvanCore::Part* twin = dialog->Views().ThicknessPart();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(SceneParts(), std::vector<CorvanCore::Part*>{twin});
    EXPECT_EQ(twin->GetName(), L"box - " + quotation::ResourceText(CDlgPQAnalysisPageWallThickness::kTitle));
    // The twin has the measured mesh's triangles, so the thickness values fit it by number.
    EXPECT_EQ(twin->GetStl()->CountTriangles(), dialog->Views().ThicknessResultPart().mesh->CountTriangles());
    EXPECT_TRUE(twin->IsVisible());
    EXPECT_FALSE(part->IsVisible());
    // The sink-mark view shares the thickness result but has not run here, so it leaves the twin
    // hidden, as the orientation view does.
    for (const UINT other : {CDlgPQAnalysisPageOrientation::kTitle, CDlgPQAnalysisPageSinkMark::kKey}) {
        ASSERT_TRUE(dialog->SelectPage(other));
        EXPECT_FALSE(twin->IsVisible()) << other;
        EXPECT_TRUE(part->IsVisible()) << other;
    }
    Click(WallPage(), CDlgPQAnalysisPage::kRun);
    CorvanCore::Part* again = dialog->Views().ThicknessPart();
    ASSERT_NE(again, nullptr);
    // A second run may not leave two twins behind; the list would then hold two parts.
    EXPECT_EQ(SceneParts(), std::vector<CorvanCore::Part*>{again}) << "the former twin was replaced";
    EXPECT_TRUE(again->IsVisible());
    dialog->ResetAnalyses();
    EXPECT_TRUE(SceneParts().empty());
    EXPECT_TRUE(part->IsVisible());
}

// A step taken while a result part shows in its view records it as shown: undone on another
// page, the views put it out of sight again; undone in its view, it shows there, over the
// quoted part hidden behind it or seen through, as before.
TEST_F(AnalysisDialog, AnUndoShowsTheCurrentViewAgainOverWhatItBroughtBack)
{
    OperationManager manager;
    CorvanCore::Part* quoted = QuoteAPartInTheScene();
    ASSERT_TRUE(dialog->GetSafeHwnd());
    CorvanCore::PartMaterial& material = *CorvanCore::GetOrCreatePartMaterial(*quoted);
    // The pointer to a member function lets one loop ask each view for its own result part, and
    // the flag tells whether that view hides the quoted part or makes it transparent.
    struct Case {
        UINT page;
        CorvanCore::Part* (AnalysisViews::*result)() const;
        bool hides;
    };
    const Case cases[] = {{CDlgPQAnalysisPageWallThickness::kKey, &AnalysisViews::ThicknessPart, true},
                          {CDlgPQAnalysisPageCurvature::kTitle, &AnalysisViews::CurvaturePart, true},
                          {CDlgPQAnalysisPageMill::kTitle, &AnalysisViews::MillPart, false}};
    // The notice that the window gets after an undo. It is handed over by hand, since the window
    // may otherwise not hear of the undo here.
    CorvanCore::Notifications::Old::Notification undone(nullptr, 5);
    for (const Case& c : cases)
        for (const bool leaveFirst : {true, false}) {
            if (c.page == CDlgPQAnalysisPageWallThickness::kKey)
                Click(WallPage(), CDlgPQAnalysisPage::kRun);
            else
                ASSERT_NO_FATAL_FAILURE(RunAHoldingView(c.page, c.hides));
            // Fetched while the view shows it, as the state the step below records.
            CorvanCore::Part* result = (dialog->Views().*c.result)();
            ASSERT_NE(result, nullptr) << c.page;
            ASSERT_TRUE(result->IsVisible()) << c.page;
            {
                CorvanCore::UndoableActionScope step(kColourStep);
                quoted->SetName(L"renamed");
            }
            // The two ways the undo can meet the window: on another page, or still in the view
            // whose result was recorded.
            if (leaveFirst)
                ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
            ASSERT_TRUE(manager.Undo()) << c.page;
            dialog->OnNotify(&undone);
            EXPECT_EQ(quoted->GetName(), L"quoted") << c.page;
            // After leaving, the result is hidden and the part visible and opaque, although the
            // step recorded the opposite. In the view the result shows; the twin views keep the
            // part hidden, and the mill keeps it visible but transparent.
            EXPECT_EQ(result->IsVisible(), !leaveFirst) << c.page << ' ' << leaveFirst;
            EXPECT_EQ(quoted->IsVisible(), leaveFirst || !c.hides) << c.page << ' ' << leaveFirst;
            EXPECT_EQ(material.IsTransparent(), !leaveFirst && !c.hides) << c.page << ' ' << leaveFirst;
            // The results are dropped and the orientation page is shown, so the next round starts
            // from the part's own look, which the last assertion confirms.
            dialog->ResetAnalyses();
            ASSERT_TRUE(dialog->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
            ASSERT_TRUE(quoted->IsVisible() && !material.IsTransparent()) << c.page;
        }
}

} // namespace
