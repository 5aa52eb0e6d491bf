/*
 * Drives the part tool dialogs and their undoable operations through real window messages, then
 * checks texts, return codes, meshes and the undo list. A modal dialog blocks its caller, so a
 * test first queues steps with the prompter and the steps act on the dialog while it runs; the
 * modeless refine window is sent messages directly. Operations follow one path: parameters are
 * filled in, a part is put in the undo scope, the operation is executed, the mesh is checked and
 * one undo must bring it back. The prompter's script and log and the display unit outlive a single
 * test, so the fixture resets them when it is destroyed.
 */
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "tools/advanced/parttools/CreateFromImage.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "tools/advanced/parttools/ImageRelief.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/advanced/parttools/RefineAndSmoothJewel.h"
#include "tools/advanced/parttools/ShrinkWrap.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"

using CorvanCore::Part;

namespace {

// A 24-bit picture of one grey.
void WriteBmp(const std::string& path, int w, int h, uint8_t grey)
{
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 6 needs 18 bytes, and (18 + 3) /
    // 4 * 4 gives 20; a width of 4 needs 12 and stays at 12.
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(row * h);
    // Starting from zeros leaves the row padding and the header fields not written below, such as
    // the compression type, at 0, which means uncompressed.
    std::vector<uint8_t> b(size, 0);
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // Pixels start at byte 54, after a 14-byte file header and a 40-byte info header. A positive
    // height stores the bottom row first, which makes no difference in a picture of one colour.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            b[54 + size_t(y) * row + x] = grey;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from the function it stands in, so this helper has to return void,
    // and a failure here does not end the calling test.
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

HWND Item(HWND d, UINT id)
{
    return ::GetDlgItem(d, int(id));
}

std::wstring Text(HWND d, UINT id)
{
    // Zeroed so that a failed read gives an empty string. Text beyond 511 characters is cut off.
    wchar_t buffer[512] = {};
    ::GetWindowTextW(Item(d, id), buffer, 512);
    return buffer;
}

// Sends the change notice to the dialog itself after setting the text. SendMessage is synchronous,
// so the dialog's handler has finished and dependent fields can be read as soon as this returns.
void Type(HWND d, UINT id, const wchar_t* text)
{
    ::SetWindowTextW(Item(d, id), text);
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(Item(d, id)));
}

// Gives each test a fresh application, database, undo manager and main window. Tests hold plain
// pointers to the parts they add and never delete them.
class PartTools : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT macros, which return from the function, so a failed window
    // creation is only recorded and the test still runs.
    PartTools()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    // Script, log and unit are reached through static calls and would leak into the next test. The
    // application's pointer to the main window is cleared before that window is destroyed, so it
    // never refers to a dead one.
    ~PartTools() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // Queues act as the first step, to run on the open dialog, and then the further steps for
    // whatever comes up next, such as the answer to a question. The script has to be in place
    // before DoModal, which does not return until some step has closed the dialog.
    INT_PTR Show(CDialog& dialog, std::function<void(HWND)> act, std::vector<hvn::win::PromptStep> more = {})
    {
        std::vector<hvn::win::PromptStep> steps = {{0, std::move(act), {}}};
        steps.insert(steps.end(), more.begin(), more.end());
        hvn::win::Prompter::ScriptSteps(std::move(steps));
        return dialog.DoModal();
    }
    // Picks the message boxes out of the log, in order. The log keeps growing until ClearLog, so
    // tests that loop over cases and count messages clear it for each case.
    std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const auto& entry : hvn::win::Prompter::Log())
            if (entry.kind == L"MessageBox")
                texts.push_back(entry.text);
        return texts;
    }
    // Builds a corner tetrahedron with three legs of the given size along the axes. Coordinates
    // are whole mesh units, 10000 to the millimetre, so 10000 gives 1 mm legs and 100000 gives 10
    // mm.
    Part* AddTetrahedron(int32_t size)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {size, 0, 0}, c[3] = {0, size, 0}, d[3] = {0, 0, size};
        // The corners are ordered so that the faces look outward and neighbours run along their
        // shared edge in opposite directions: this face goes from b to a, the next from a to b.
        mesh->AddTriangle(a, c, b);
        mesh->AddTriangle(a, b, d);
        mesh->AddTriangle(a, d, c);
        mesh->AddTriangle(b, c, d);
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        // The tool commands work on the selection, so a new part starts selected; tests that need
        // otherwise deselect it.
        part->SetSelected(true);
        return part;
    }

    // A coarse sphere: the octahedron of radius r about the origin.
    Part* AddOctahedron(int32_t r)
    {
        auto* mesh = new MStlBase();
        const int32_t px[3] = {r, 0, 0}, nx[3] = {-r, 0, 0}, py[3] = {0, r, 0}, ny[3] = {0, -r, 0}, pz[3] = {0, 0, r},
                      nz[3] = {0, 0, -r};
        // Four faces meet at the top point and four at the bottom, with the lower ones wound the
        // other way round so that they face outward too. Each edge is r times the square root of
        // 2, about 141421 for a radius of 100000.
        mesh->AddTriangle(px, py, pz);
        mesh->AddTriangle(py, nx, pz);
        mesh->AddTriangle(nx, ny, pz);
        mesh->AddTriangle(ny, px, pz);
        mesh->AddTriangle(py, px, nz);
        mesh->AddTriangle(nx, py, nz);
        mesh->AddTriangle(ny, nx, nz);
        mesh->AddTriangle(px, ny, nz);
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }
    // Every directed edge once and its reverse once.
    static bool ClosedAndOriented(MStlBase& mesh)
    {
        using V = std::tuple<int32_t, int32_t, int32_t>;
        // Edges are keyed by coordinates and not by point addresses, so two separate points at the
        // same place count as one corner.
        std::map<std::pair<V, V>, int> edges;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (int i = 0; i < 3; ++i) {
                const MStlPoint* a = t->points[i];
                const MStlPoint* b = t->points[(i + 1) % 3];
                ++edges[{{a->x, a->y, a->z}, {b->x, b->y, b->z}}];
            }
        });
        for (const auto& [edge, count] : edges) {
            const auto reverse = edges.find({edge.second, edge.first});
            // A count above 1 means two triangles run along an edge in the same direction, so one
            // is flipped or doubled. A missing reverse means a hole. A sound tetrahedron gives 4 *
            // 3 = 12 directed edges, each with its partner.
            if (count != 1 || reverse == edges.end() || reverse->second != 1)
                return false;
        }
        // An empty mesh has no faulty edge but must not pass as closed.
        return !edges.empty();
    }

    // Members are built in this order and destroyed in reverse. The database reference is taken
    // from the application and so has to come after it, and the operation manager goes away before
    // the application does.
    CWinApp app{L"AdvancedTools"};
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    testsupport::TempFolder temp{"part-tools-"};
};

} // namespace

// The picture is twice as wide as high, so with the aspect kept a width of 40 must give a height
// of 40 * 100 / 200 = 20.
TEST_F(PartTools, ImageDialogKeepsTheAspectAndNamesThePartAfterThePicture)
{
    const std::string logo = temp.File("logo.bmp");
    WriteBmp(logo, 200, 100, 128);
    // Stored before the dialog is constructed, so the dialog has to load the picture by itself; no
    // path is typed in this test.
    SetPreferenceValue<std::wstring>(CDlgCreateBitmapStl::kChapter, L"file_name", hvn::win::Utf8ToWide(logo));
    CDlgCreateBitmapStl dialog(&main);
    std::wstring y;
    EXPECT_EQ(Show(dialog,
                   [&](HWND d) {
                       ::SendMessageW(Item(d, CDlgCreateBitmapStl::kKeepAspect), BM_SETCHECK, BST_CHECKED, 0);
                       Type(d, CDlgCreateBitmapStl::kSizeX, L"40");
                       // Read inside the step, because the control no longer exists once DoModal
                       // has returned.
                       y = Text(d, CDlgCreateBitmapStl::kSizeY);
                       ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                   }),
              IDCANCEL);
    EXPECT_EQ(y, L"20.000");
    EXPECT_TRUE(dialog.imageLoaded);
    // The part takes the full path of the picture, folder included, with only the extension
    // changed.
    EXPECT_EQ(hvn::win::WideToUtf8(dialog.partName), temp.File("logo.stl"));
}

// Each failing row breaks a single rule and leaves the other values good, so the message found can
// be tied to that rule. A null path stands for the valid picture.
TEST_F(PartTools, ImageDialogOkListsEveryFailingSize)
{
    const std::string picture = temp.File("grey.bmp");
    WriteBmp(picture, 4, 4, 10);
    const struct {
        const char* name;
        const wchar_t* path;
        const wchar_t* relief;
        const wchar_t* depth;
        const wchar_t* width;
        std::vector<uint32_t> failures;
    } cases[] = {
        {"depth equal to relief", nullptr, L"7", L"7", L"20", {CDlgCreateBitmapStl::kFrameNotDeeper}},
        {"no picture", L"/nowhere/none.png", L"7", L"10", L"20", {CDlgCreateBitmapStl::kNoPicture}},
        {"no relief", nullptr, L"0", L"10", L"20", {CDlgCreateBitmapStl::kBadRelief}},
        {"pixels too small for the mesh", nullptr, L"7", L"10", L"0.0004", {CDlgCreateBitmapStl::kPixelTooSmall}},
        {"sizes that work", nullptr, L"7", L"10", L"20", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, messages from earlier cases would be counted again, and the step below
        // would cancel a dialog that OK had accepted.
        hvn::win::Prompter::ClearLog();
        CDlgCreateBitmapStl dialog(&main);
        const std::wstring path = c.path ? c.path : hvn::win::Utf8ToWide(picture);
        // Keeping the aspect is switched off so that the width under test stands alone. Only the
        // path is sent with an explicit change notice; the sizes are just written before OK is
        // pressed.
        const INT_PTR end = Show(dialog, [&](HWND d) {
            ::SendMessageW(Item(d, CDlgCreateBitmapStl::kKeepAspect), BM_SETCHECK, BST_UNCHECKED, 0);
            Type(d, CDlgCreateBitmapStl::kPath, path.c_str());
            ::SetWindowTextW(Item(d, CDlgCreateBitmapStl::kRelief), c.relief);
            ::SetWindowTextW(Item(d, CDlgCreateBitmapStl::kFrameDepth), c.depth);
            ::SetWindowTextW(Item(d, CDlgCreateBitmapStl::kSizeX), c.width);
            ::SendMessageW(d, WM_COMMAND, IDOK, 0);
            // A refused OK leaves the dialog open, so the step has to cancel it or DoModal would
            // not return. After an accepted OK there is no message and nothing more to do.
            if (!Messages().empty())
                ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
        });
        const std::vector<std::wstring> shown = Messages();
        EXPECT_EQ(end, c.failures.empty() ? IDOK : IDCANCEL);
        // Fatal, because the loop below reads the first message. Cases without failures expect no
        // message and never enter that loop.
        ASSERT_EQ(shown.size(), c.failures.empty() ? 0u : 1u);
        for (uint32_t failure : c.failures) {
            // The expected text is loaded from the same string resource the failure id names and
            // searched for as a part of the message, so text around it does not matter.
            CString text;
            text.LoadString(failure);
            EXPECT_NE(shown[0].find(text.GetString()), std::wstring::npos) << hvn::win::WideToUtf8(shown[0]);
        }
    }
}

TEST_F(PartTools, CreatingFromAPictureAddsOneSelectedPlaqueThatUndoRemoves)
{
    const std::string picture = temp.File("plaque.bmp");
    WriteBmp(picture, 6, 5, 200);
    // A part that is already selected shows that creating the plaque moves the selection and does
    // not just add to it.
    Part* other = AddTetrahedron(10000);
    // The command creates its own dialog, so Show cannot be used and the script has to be queued
    // before the command is called.
    hvn::win::Prompter::ScriptSteps({{0, [&](HWND d) {
                                          Type(d, CDlgCreateBitmapStl::kPath, hvn::win::Utf8ToWide(picture).c_str());
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    ImageTool::RunCreateFromImage(&main);
    ASSERT_EQ(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), false), 2u);
    EXPECT_FALSE(other->IsSelected());
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationCreateFromImage::kKind);
    // With true the count takes in selected parts only. Since the older part is deselected, the
    // one counted here is the plaque.
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), true), 1u);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), false), 1u);
}

// Runs the same profile through the dialog with the method choice offered and hidden. The stored
// mode is 2 in both rounds, but with the choice hidden the dialog must report method 0.
TEST_F(PartTools, FilterDialogHidesTheMethodAndAcceptsZeroTolerance)
{
    MStlBaseOperatorFixerProfile profile;
    profile.sharpTriangles.mode = 2;
    profile.sharpTriangles.tolerances.distance = 500;
    for (bool offer : {true, false}) {
        SCOPED_TRACE(offer ? "offered" : "hidden");
        CDlgFilterSharpTriangles dialog(offer, &main);
        dialog.SetProfile(&profile);
        bool methodVisible = true;
        std::wstring shownTolerance;
        EXPECT_EQ(Show(dialog,
                       [&](HWND d) {
                           // Visibility and text are captured while the dialog is open and checked
                           // after it has closed.
                           methodVisible = ::IsWindowVisible(Item(d, CDlgFilterSharpTriangles::kFirstMethod));
                           shownTolerance = Text(d, CDlgFilterSharpTriangles::kTolerance);
                           ::SetWindowTextW(Item(d, CDlgFilterSharpTriangles::kTolerance), L"0");
                           ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                       }),
                  IDOK);
        EXPECT_EQ(methodVisible, offer);
        // The profile holds mesh units and the dialog shows millimetres: 500 / 10000 = 0.050.
        EXPECT_EQ(shownTolerance, L"0.050");
        EXPECT_EQ(dialog.method, offer ? 2 : 0);
        EXPECT_EQ(dialog.tolerance, 0.0);
        EXPECT_EQ(profile.sharpTriangles.tolerances.distance, 0);
        // OK has written the tolerance of 0 back into the profile, so the starting values are
        // restored for the next round.
        profile.sharpTriangles.mode = 2;
        profile.sharpTriangles.tolerances.distance = 500;
    }
}

// Replaces the real filter with one that records its parameters and removes one triangle, so the
// test covers the handing over and the undo and not the filtering itself.
TEST_F(PartTools, FilterStepHandsEachMeshItsValuesAndUndoRestoresIt)
{
    Part* part = AddTetrahedron(10000);
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        std::vector<OperationFilterSharpTrianglesParameters> seen;
        auto operation = std::make_unique<OperationFilterSharpTriangles>();
        operation->GetParameters().tolerance = 250;
        operation->GetParameters().angle = 12.5;
        operation->GetParameters().method = method;
        operation->SetFilter([&](MStlBase& mesh, const OperationFilterSharpTrianglesParameters& p) {
            seen.push_back(p);
            // The first triangle is only remembered during the walk and removed afterwards, so the
            // mesh does not change while it is being iterated.
            MStlTriangle* first = nullptr;
            mesh.ForEachTriangle([&](MStlTriangle* t) { first = first ? first : t; });
            mesh.RemoveTriangle(first);
            return true;
        });
        // The scope names the part the operation works on and undo has to restore.
        operation->AddToUndoScope(part);
        // ExecuteOperation takes a pointer to the base type. After the move operation is empty, so
        // parameters, filter and scope all have to be set before this line.
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ASSERT_TRUE(ExecuteOperation(owned));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].tolerance, 250);
        EXPECT_EQ(seen[0].angle, 12.5);
        EXPECT_EQ(seen[0].method, method);
        EXPECT_EQ(part->GetStl()->CountTriangles(), 3u);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationFilterSharpTriangles::kKind);
        // Undo in each round brings the mesh from 3 triangles back to 4, so every method starts
        // from the same tetrahedron.
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(part->GetStl()->CountTriangles(), 4u);
    }
}

// With nothing selected the command must stop at a message, so no script is queued for a dialog.
TEST_F(PartTools, FilterCommandWithoutSelectionTellsAndRunsNothing)
{
    AddTetrahedron(10000)->SetSelected(false);
    FilterSharpTool::RunFilterSharpTriangles(&main);
    const std::vector<std::wstring> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"Please select a part first.");
    EXPECT_TRUE(operations.GetUndoList().empty());
}

// Checks both modes on a coarse octahedron whose edges of about 141421 units are far above the
// limit. Each round adds its own part and deselects it at the end.
TEST_F(PartTools, RefineBringsEveryEdgeWithinTheErrorAndOneUndoRestores)
{
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "refine and smooth" : "refine");
        Part* sphere = AddOctahedron(100000); // 10 mm
        const double before = RefineAndSmooth::LongestEdge(*sphere->GetStl());
        auto operation = std::make_unique<OperationRefineAndSmooth>();
        OperationRefineAndSmoothParameters& p = operation->GetParameters();
        // The two flags are set as opposites here: the first tab refines only, the second refines
        // and smooths.
        p.firstTab = !smooth;
        p.secondTab = smooth;
        p.preprocessTriangles = true;
        p.preserveFeatures = !smooth;
        p.geometricalError = 3.0; // mm
        operation->AddToUndoScope(sphere);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ASSERT_TRUE(ExecuteOperation(owned));
        MStlBase& mesh = *sphere->GetStl();
        // The error is given in millimetres but edges are measured in mesh units, so 3.0 becomes
        // 3.0 * 10000 = 30000.
        EXPECT_LE(RefineAndSmooth::LongestEdge(mesh), 30000.0);
        EXPECT_GT(mesh.CountTriangles(), 8u);
        // A split edge has to be split alike in both triangles that share it; otherwise edges
        // without a partner appear and this check fails.
        EXPECT_TRUE(ClosedAndOriented(mesh));
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationRefineAndSmooth::kKind);
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(sphere->GetStl()->CountTriangles(), 8u);
        // An exact comparison of doubles is right here, since undo has to restore the same
        // whole-number coordinates and so the same length.
        EXPECT_EQ(RefineAndSmooth::LongestEdge(*sphere->GetStl()), before);
        sphere->SetSelected(false);
    }
    // An error that would grow past the budget is refused before anything changes.
    Part* sphere = AddOctahedron(100000);
    // The limit is in mesh units in this call. Halving 141421 seventeen times still leaves about
    // 1.08, so a limit of 1 would take 18 passes; the answer -1 means the triangle budget does not
    // allow it.
    EXPECT_EQ(RefineAndSmooth::EstimatePasses(*sphere->GetStl(), 1.0, RefineAndSmooth::kTriangleBudget), -1);
    // Halving gives 70711, 35355 and then 17678, the first value under 30000, hence 3 passes.
    EXPECT_EQ(RefineAndSmooth::EstimatePasses(*sphere->GetStl(), 30000.0, RefineAndSmooth::kTriangleBudget), 3);
}

// The constructor alone picks the tab, so the dialogs in the loop are never shown. Stored values
// outside the known tabs, 5 and -1, fall back to tab 0.
TEST_F(PartTools, RefineWindowOpensOnAStoredTabAndRefusesAnErrorOfZero)
{
    const struct {
        int32_t stored;
        int opened;
    } tabs[] = {{5, 0}, {-1, 0}, {1, 1}, {0, 0}};
    for (const auto& c : tabs) {
        SetPreferenceValue<int32_t>(CDlgRefineAndSmoothParts::kChapter, L"opened_tab_id", c.stored);
        CDlgRefineAndSmoothParts dialog(&main);
        EXPECT_EQ(dialog.tab, c.opened) << c.stored;
    }
    AddOctahedron(100000);
    // Open returns while the window is still up, so the test drives it with messages and needs no
    // script. A second call has to hand back the same window.
    CDlgRefineAndSmoothParts* window = CDlgRefineAndSmoothParts::Open(&main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CDlgRefineAndSmoothParts::Instance(), window);
    EXPECT_EQ(CDlgRefineAndSmoothParts::Open(&main), window) << "at most one window";
    // The error field belongs to the tab page and not to the outer window, so it is looked up
    // through the page's handle, while Apply goes to the window.
    HWND page = window->GetPage().m_hWnd;
    ::SetWindowTextW(Item(page, CDlgRefineAndSmoothPartsTab::kError), L"0");
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRefineAndSmoothParts::kApply, BN_CLICKED), 0);
    const std::vector<std::wstring> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"The geometrical error must be greater than 0.");
    EXPECT_TRUE(operations.GetUndoList().empty());
    ::SetWindowTextW(Item(page, CDlgRefineAndSmoothPartsTab::kError), L"4");
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRefineAndSmoothParts::kApply, BN_CLICKED), 0);
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_TRUE(::IsWindow(window->m_hWnd)) << "the window stays open after applying";
    // Cancelling closes the window and clears the instance; the window pointer must not be used
    // after this line.
    window->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CDlgRefineAndSmoothParts::Instance(), nullptr);
    EXPECT_FLOAT_EQ(PreferenceValue<float>(CDlgRefineAndSmoothParts::kChapter, L"geometrical_error"), 4.0f);
}

// The jewellery window smooths whatever tab was stored, lists the visible parts with the
// selected one chosen, and choosing one selects it alone.
TEST_F(PartTools, JewelleryRefineWindowSmoothsTheChosenPart)
{
    // Stores the tab that does not smooth, so that opening on tab 1 shows the jewellery window
    // overrides the stored value.
    SetPreferenceValue<int32_t>(CDlgRefineAndSmoothParts::kChapter, L"opened_tab_id", 0);
    Part* first = AddOctahedron(100000);
    // Placed between the two visible parts, so a list that failed to skip hidden parts would show
    // a third name and shift the index of B.
    Part* hidden = AddOctahedron(100000);
    Part* second = AddOctahedron(100000);
    first->SetName(L"A");
    hidden->SetName(L"H");
    second->SetName(L"B");
    hidden->SetVisible(false);
    // New parts start selected. Deselecting these two leaves only the part named B selected.
    first->SetSelected(false);
    hidden->SetSelected(false);
    // The switch decides which window Open creates. It is turned back straight after the call and
    // before the fatal assertion, so a failure cannot leave it on for later tests.
    RefineTool::UseJewelleryWindow(true);
    // The cast gives null if Open returned the ordinary window, which the assertion below then
    // catches.
    auto* window = dynamic_cast<CDlgRefineAndSmoothJewel*>(CDlgRefineAndSmoothParts::Open(&main));
    RefineTool::UseJewelleryWindow(false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->tab, 1);
    HWND list = Item(window->m_hWnd, CDlgRefineAndSmoothJewel::kPartList);
    std::vector<std::wstring> names;
    for (LRESULT i = 0, n = ::SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so the part names used here have to
        // stay under 64 characters.
        wchar_t text[64] = {};
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 1) << "the selected part";
    EXPECT_NE(Item(window->m_hWnd, CDlgRefineAndSmoothJewel::kSurfaceButton), nullptr);
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no notice to the parent, so the notice of a finished choice is sent by
    // hand; without it the selection of parts would not change.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRefineAndSmoothJewel::kPartList, CBN_SELENDOK), LPARAM(list));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());
    ::SetWindowTextW(Item(window->GetPage().m_hWnd, CDlgRefineAndSmoothPartsTab::kError), L"4");
    EXPECT_TRUE(window->BuildParameters().secondTab);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRefineAndSmoothParts::kApply, BN_CLICKED), 0);
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_GT(first->GetStl()->CountTriangles(), 8u);
    // Only the chosen part is refined; the one selected before keeps its 8 triangles.
    EXPECT_EQ(second->GetStl()->CountTriangles(), 8u);
    window->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CDlgRefineAndSmoothParts::Instance(), nullptr);
    // The window writes back its own tab, replacing the 0 stored at the start.
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgRefineAndSmoothParts::kChapter, L"opened_tab_id"), 1);
}

// No filter is injected here, so the operation's own one runs. Methods 0 and 1 must take triangles
// away, while method 2 must keep them all and mark some.
TEST_F(PartTools, FilterStepTreatsANeedleByTheChosenMethod)
{
    // A tetrahedron whose edge from a carries a point 5 units from a: the two triangles on
    // that short edge are needles.
    const struct {
        int method;
        bool fewer;  // triangles removed
        bool marked; // triangles marked on the part
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, m[3] = {5, 0, 0}, b[3] = {100000, 0, 0}, cc[3] = {0, 100000, 0},
                      d[3] = {0, 0, 100000};
        // The short edge of 5 units lies below the tolerance of 100. Seen from the far corner
        // 100000 units away it spans about 0.003 degrees, far below the limit of 5, so both
        // triangles on it count as needles.
        mesh->AddTriangle(a, cc, m);
        mesh->AddTriangle(m, cc, b);
        mesh->AddTriangle(a, m, d);
        mesh->AddTriangle(m, b, d);
        mesh->AddTriangle(a, d, cc);
        mesh->AddTriangle(b, cc, d);
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        auto operation = std::make_unique<OperationFilterSharpTriangles>();
        operation->GetParameters().tolerance = 100;
        operation->GetParameters().angle = 5.0;
        operation->GetParameters().method = c.method;
        operation->AddToUndoScope(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ASSERT_TRUE(ExecuteOperation(owned));
        CorvanCore::StlMarking* marking = part->GetMarking();
        // A part may have no marking at all, which counts as nothing marked.
        const size_t marked = marking ? marking->CountMarkedTriangles() : 0;
        EXPECT_EQ(part->GetStl()->CountTriangles() < 6, c.fewer);
        EXPECT_EQ(marked > 0, c.marked);
        // Only method 0 is held to leaving a closed mesh; for method 1 the test asks no more than
        // that triangles are gone.
        if (c.method == 0)
            EXPECT_TRUE(ClosedAndOriented(*part->GetStl()));
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(part->GetStl()->CountTriangles(), 6u);
    }
}

// Follows the thickness field and its two companions as the check box is turned on and off: they
// are enabled together, and turning it off sets the thickness to zero.
TEST_F(PartTools, ShrinkWrapThicknessFollowsItsCheckBox)
{
    Part* part = AddTetrahedron(100000);
    SetPreferenceValue<int32_t>(CDlgShrinkWrap::kChapter, L"add_extra_thickness", 0);
    CDlgShrinkWrap dialog(part->GetStl(), &main);
    std::vector<std::tuple<std::wstring, bool, bool, bool>> seen; // thickness, 6061, 6076, 5327 enabled
    auto look = [&](HWND d) {
        seen.emplace_back(Text(d, CDlgShrinkWrap::kThickness), ::IsWindowEnabled(Item(d, CDlgShrinkWrap::kThickness)),
                          ::IsWindowEnabled(Item(d, CDlgShrinkWrap::kThicknessUnit)),
                          ::IsWindowEnabled(Item(d, CDlgShrinkWrap::kMinimumText)));
    };
    // BM_SETCHECK changes the box without telling the dialog, so the click notice is sent
    // separately, after the new state is in place for the handler to read.
    auto click = [](HWND d, UINT id) {
        ::SendMessageW(Item(d, id), BM_SETCHECK, ::SendMessageW(Item(d, id), BM_GETCHECK, 0, 0) ? BST_UNCHECKED : BST_CHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(d, id)));
    };
    EXPECT_EQ(Show(dialog,
                   [&](HWND d) {
                       Type(d, CDlgShrinkWrap::kSampleInterval, L"1");
                       look(d);
                       click(d, CDlgShrinkWrap::kAddThickness); // raised to 0.71, the cell's 1.42 / 2
                       look(d);
                       ::SetWindowTextW(Item(d, CDlgShrinkWrap::kThickness), L"2.5");
                       click(d, CDlgShrinkWrap::kAddThickness);
                       look(d);
                       click(d, CDlgShrinkWrap::kAddThickness); // a larger thickness is kept
                       ::SetWindowTextW(Item(d, CDlgShrinkWrap::kThickness), L"2.5");
                       // Turning the box off had reset the thickness, so 2.5 was written once more
                       // just before this. The text then reads 2.500, which shows that the dialog
                       // parsed and rewrote the field and kept the value because it exceeds 0.71.
                       click(d, CDlgShrinkWrap::kOrganic);
                       look(d);
                       ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                   }),
              IDCANCEL);
    using T = std::tuple<std::wstring, bool, bool, bool>;
    // Fatal, because the four entries are read by index below.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], T(L"0.000", false, false, false));
    EXPECT_EQ(seen[1], T(L"0.710", true, true, true));
    EXPECT_EQ(seen[2], T(L"0.000", false, false, false));
    EXPECT_EQ(seen[3], T(L"2.500", true, true, true));
}

// The minimum is the interval times 1.42 / 2 with two decimals in both units: 1.2345 * 0.71 =
// 0.876 shows as 0.88, and 0.01234 * 0.71 = 0.00876 shows as 0.01. The gap keeps its four figures
// in inches, where two decimals would leave just 0.01.
TEST_F(PartTools, ShrinkWrapTextsUseFourFiguresInInches)
{
    Part* part = AddTetrahedron(100000);
    SetPreferenceValue<int32_t>(CDlgShrinkWrap::kChapter, L"add_extra_thickness", 0);
    const struct {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* interval;
        const wchar_t *gap, *minimum;
    } cases[] = {
        {MUserUnit::UNIT_MM, L"1.2345", L"Gaps left in the envelope: up to 1.23 ", L"Minimum thickness: 0.88 "},
        {MUserUnit::UNIT_INCH, L"0.01234", L"Gaps left in the envelope: up to 0.01234 ", L"Minimum thickness: 0.01 "},
    };
    for (const auto& c : cases) {
        // Set before the dialog is constructed, so that its texts are made in this unit. The
        // fixture goes back to millimetres at the end.
        MUserUnit::GetInstance().SetUnit(c.unit);
        CDlgShrinkWrap dialog(part->GetStl(), &main);
        std::wstring gap, minimum;
        Show(dialog, [&](HWND d) {
            Type(d, CDlgShrinkWrap::kSampleInterval, c.interval);
            gap = Text(d, CDlgShrinkWrap::kGapEstimate);
            minimum = Text(d, CDlgShrinkWrap::kMinimumText);
            ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
        });
        const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
        EXPECT_EQ(gap, c.gap + unit);
        EXPECT_EQ(minimum, c.minimum + unit);
        EXPECT_GT(dialog.memoryMb, 0.0);
    }
}

// The question depends on half a cell, 0.5 for an interval of 1, and not on the suggested minimum
// of 0.71. So 0.6 passes silently and 0.3 asks.
TEST_F(PartTools, ShrinkWrapAsksOnlyWhenTheThicknessLeavesGaps)
{
    Part* part = AddTetrahedron(100000);
    const struct {
        const wchar_t* thickness;
        std::vector<hvn::win::PromptStep> answers;
        size_t questions;
        INT_PTR closed;
    } cases[] = {
        {L"0.6", {}, 0, IDOK},                 // below 0.71 but past half a cell: nothing left open
        {L"0.3", {{IDYES, nullptr, {}}}, 1, IDOK},
        {L"0.3", {{IDNO, nullptr, {}}, {0, [](HWND d) { ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }, {}}}, 1, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.thickness));
        // Stored as on, so the thickness counts from the start and the box need not be clicked.
        SetPreferenceValue<int32_t>(CDlgShrinkWrap::kChapter, L"add_extra_thickness", 1);
        CDlgShrinkWrap dialog(part->GetStl(), &main);
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(Show(dialog,
                       [&](HWND d) {
                           // The interval goes in first and the thickness after it, so nothing
                           // done in response to the interval can replace the value under test.
                           Type(d, CDlgShrinkWrap::kSampleInterval, L"1");
                           ::SetWindowTextW(Item(d, CDlgShrinkWrap::kThickness), c.thickness);
                           ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                       },
                       c.answers),
                  c.closed);
        EXPECT_EQ(Messages().size(), c.questions);
    }
}

// Runs the operation without its dialog. The tetrahedron's 4 triangles must become a finer mesh
// that is still closed, and a single undo must bring the 4 back.
TEST_F(PartTools, ShrinkWrapStepEnvelopesThePartAndOneUndoRestores)
{
    Part* part = AddTetrahedron(100000);
    ShrinkWrapToolParameters p;
    p.sampleInterval = 0.5;
    p.gapFill = 1.0;
    auto operation = std::make_unique<OperationShrinkWrap>();
    // Replaces the whole parameter set, so fields not named above keep the defaults of the
    // structure.
    operation->GetParameters() = p;
    operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ASSERT_TRUE(ExecuteOperation(owned));
    MStlBase& mesh = *part->GetStl();
    EXPECT_GT(mesh.CountTriangles(), 4u);
    EXPECT_TRUE(ClosedAndOriented(mesh));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationShrinkWrap::kKind);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 4u);
}

// The command brings the part's mesh into memory first, asking; declining ends it before
// the dialog opens.
TEST_F(PartTools, ShrinkWrapCommandAsksForTheMeshInMemoryFirst)
{
    // Stands in for the document's memory handling and answers as the test tells it. The two calls
    // the command is not expected to use return false and leave no record.
    struct Answering : DocumentHooks::IPartMemoryStates {
        bool yes = false;
        std::vector<std::pair<int32_t, bool>> asked; // state, ask
        bool EnsureActivePartsInMemory(bool, int32_t, bool) override { return false; }
        bool EnsurePartsInMemory(const std::vector<Part*>&, bool) override { return false; }
        bool EnsurePartMemoryState(Part*, int32_t state, bool ask) override
        {
            asked.emplace_back(state, ask);
            return yes;
        }
    } memory;
    // The hook receives the address of a local object, so it has to be removed before the function
    // ends. The loop uses only non-fatal checks for that reason: an early return would skip the
    // removal.
    DocumentHooks::InstallPartMemoryStates(&memory);
    AddTetrahedron(100000);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        memory.yes = yes;
        memory.asked.clear();
        bool opened = false;
        hvn::win::Prompter::ScriptSteps({{0, [&](HWND d) {
                                              opened = true;
                                              ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                          },
                                          {}}});
        ShrinkWrapTool::RunShrinkWrap(&main);
        // When the answer is no, the dialog never opens and its step stays in the queue, so it is
        // dropped before the next round.
        hvn::win::Prompter::ClearScript();
        // One request in each round, for state 0 and with asking allowed, whichever answer
        // follows.
        EXPECT_EQ(memory.asked, (std::vector<std::pair<int32_t, bool>>{{0, true}}));
        EXPECT_EQ(opened, yes);
        EXPECT_TRUE(operations.GetUndoList().empty());
    }
    DocumentHooks::InstallPartMemoryStates(nullptr);
}
