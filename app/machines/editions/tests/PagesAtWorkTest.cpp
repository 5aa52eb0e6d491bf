// The front ends' pages made from their templates and worked as a person would: values typed
// into their controls, their buttons pressed, Apply run, and what they leave on the platform,
// in the undo list, in the preferences and in the messages shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "QuietFrontEndHost.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "machines/editions/EditionFacts.h"
#include "machines/editions/pages/tools/BooleanPage.h"
#include "machines/editions/pages/subpages/MainDialogs.h"
#include "machines/editions/pages/tools/ModificationPages.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "machines/editions/pages/tools/PolylineCutPage.h"
#include "machines/editions/pages/platform/SaveAndUnload.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "machines/editions/pages/tools/TeethCutPage.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/EditionChapters.h"

using namespace Corvan::Editions;
using CorvanCore::Part;

namespace {

class PagesAtWork : public doctest_support::DocumentTest {
protected:
    PagesAtWork()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        winApp.m_pMainWnd = &main;
        EXPECT_TRUE(container.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &main, 0));
    }
    ~PagesAtWork() override
    {
        // Pages leave and let go of the scene while the model is still there.
        if (page) {
            page->Leave();
            page->Close();
            page.reset();
        }
        CorvanCore::SetRedrawAllViewsHandler({});
        winApp.m_pMainWnd = nullptr;
        container.DestroyWindow();
        main.DestroyWindow();
    }

    // The page of that kind and template, made and entered.
    HWND Open(SubPageKind kind, unsigned dialogTemplate, Edition edition = Edition::Light, bool jewelleryLine = false)
    {
        EditionFacts facts;
        facts.edition = edition;
        facts.jewelleryLine = jewelleryLine;
        page = MakeEditionPage({kind, 0, 0, dialogTemplate}, container, CRect(0, 0, 300, 200), facts);
        auto* window = dynamic_cast<CWnd*>(page.get());
        if (!window || !window->m_hWnd)
            return nullptr;
        page->Enter();
        return window->m_hWnd;
    }
    void Type(int control, const wchar_t* text) { ::SetDlgItemTextW(Window(), control, text); }
    void Press(int control)
    {
        ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(::GetDlgItem(Window(), control)));
    }
    HWND Window() const { return dynamic_cast<CWnd*>(page.get())->m_hWnd; }

    // A cube of `edge` mm from (x, 0, z), read from its own file.
    Part* Cube(const std::string& name, float x, float edge, float z = 0)
    {
        Part* part = nullptr;
        EXPECT_TRUE(document->IMPORT_STL_EX(W(Stl(name, doctest_support::BinaryStl(doctest_support::Cube(x, 0, z, edge)))),
            false, true, part, -1, true, true, nullptr, 1, nullptr));
        return part;
    }
    static CorvanCore::IntegerBox Box(Part* part)
    {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        return box;
    }
    static void SelectOnly(const std::vector<Part*>& parts, const std::vector<Part*>& chosen)
    {
        for (Part* part : parts)
            part->SetSelected(std::find(chosen.begin(), chosen.end(), part) != chosen.end());
    }
    size_t Steps() const { return manager.GetUndoList().size(); }
    // A machine whose box of `millimetres` holds every part these tests make.
    scenetest::Machine& GiveMachine(int32_t millimetres = 1000)
    {
        auto* machine = new scenetest::Machine();
        MSAXMachinePlatform& p = machine->definition.GetPlatform();
        p.shape = MSAXMachinePlatform::Box;
        p.envelope.Dx = p.envelope.D = p.envelope.Dy = p.envelope.Dz = millimetres * 10000;
        p.position[0] = p.position[1] = p.position[2] = 0;
        MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
        return *machine;
    }
    static CPreferencesRPTools& Tools() { return *CurrentEditionPreferences()->tools; }

    CPreferencesRP preferences;
    CWnd main, container;
    std::unique_ptr<ISubPagePreparePlatform> page;
};

} // namespace

// The grid's step comes from the first selected part; every selected part gets its own copies
// on that grid, all in one step.
TEST_F(PagesAtWork, TwoPartsEachGetTheCopiesOnTheFirstPartsStep)
{
    Part* small = Cube("small.stl", 0, 4);
    Part* large = Cube("large.stl", 40, 10);
    ASSERT_TRUE(small && large);
    SelectOnly(Parts(), {small, large});
    ASSERT_TRUE(Open(SubPageKind::Duplicate, 5487));
    const CorvanCore::IntegerBox smallBox = Box(small), largeBox = Box(large);
    const size_t steps = Steps();

    Type(kDuplicateCopiesEdit, L"3");
    page->Apply();
    ASSERT_EQ(Parts().size(), 2u + 2u * 3u);
    EXPECT_EQ(Steps(), steps + 1);
    // The copies of each part lie at the same offsets from it: columns and rows of the
    // small part's step, never of the large one's.
    std::vector<std::pair<int64_t, int64_t>> fromSmall, fromLarge;
    for (Part* part : Parts()) {
        if (part == small || part == large)
            continue;
        const CorvanCore::IntegerBox b = Box(part);
        if (b[1] - b[0] == smallBox[1] - smallBox[0])
            fromSmall.push_back({b[0] - smallBox[0], b[2] - smallBox[2]});
        else
            fromLarge.push_back({b[0] - largeBox[0], b[2] - largeBox[2]});
    }
    std::sort(fromSmall.begin(), fromSmall.end());
    std::sort(fromLarge.begin(), fromLarge.end());
    ASSERT_EQ(fromSmall.size(), 3u);
    EXPECT_EQ(fromSmall, fromLarge);
    const int64_t step = std::max(fromSmall[0].first, fromSmall[2].first);
    EXPECT_GT(step, 0);
    EXPECT_LT(step, largeBox[1] - largeBox[0]) << "the large part's extent is not the step";

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Parts().size(), 2u);
}

// A turn in the plane asks nothing about the parts' supports (only a tilt would), turns all
// parts about their common centre and leaves the lowest point where it was.
TEST_F(PagesAtWork, RotatingAboutTheVerticalAsksNothingAndKeepsTheLowestPoint)
{
    Part* left = Cube("left.stl", 0, 4, 3);
    Part* right = Cube("right.stl", 20, 4, 5);
    ASSERT_TRUE(left && right);
    CorvanCore::PartOperationServices& services = CorvanCore::GetPartOperationServices();
    struct Supported {
        explicit Supported(CorvanCore::PartOperationServices& s) : services(s), own(s.hasSupport)
        {
            s.hasSupport = [](MStlBase*) { return true; };
        }
        ~Supported() { services.hasSupport = own; }
        CorvanCore::PartOperationServices& services;
        std::function<bool(MStlBase*)> own;
    } supported(services);
    ASSERT_TRUE(Open(SubPageKind::Rotate, 5499));
    const CorvanCore::IntegerBox before[2] = {Box(left), Box(right)};
    hvn::win::Prompter::ClearLog();
    const size_t steps = Steps();

    Type(kRotateEdits[0], L"0");
    Type(kRotateEdits[1], L"0");
    Type(kRotateEdits[2], L"90");
    page->Apply();
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "nothing to ask about a turn in the plane";
    ASSERT_EQ(Steps(), steps + 1);
    const CorvanCore::IntegerBox after[2] = {Box(left), Box(right)};
    EXPECT_EQ(std::min(after[0][4], after[1][4]), std::min(before[0][4], before[1][4]));
    // Side by side along x before, one behind the other along y after.
    EXPECT_LT(std::abs(after[0][0] - after[1][0]), 10);
    EXPECT_GT(std::abs(after[0][2] - after[1][2]), before[0][1] - before[0][0]);

    // The same supported parts tilted: the question comes.
    Type(kRotateEdits[0], L"30");
    Type(kRotateEdits[2], L"0");
    hvn::win::Prompter::Script({IDCANCEL});
    page->Apply();
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(PagesAtWork, TwoSelectedPartsAreHollowedInTwoSteps)
{
    Part* a = Cube("a.stl", 0, 8);
    Part* b = Cube("b.stl", 20, 8);
    ASSERT_TRUE(a && b);
    SelectOnly(Parts(), {a, b});
    ASSERT_TRUE(Open(SubPageKind::Hollow, 5497));
    const size_t before[2] = {a->GetStl()->CountTriangles(), b->GetStl()->CountTriangles()};
    const size_t steps = Steps();

    Type(kHollowThicknessEdit, L"1");
    page->Apply();
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_GT(a->GetStl()->CountTriangles(), before[0]) << "an inner wall was added";
    EXPECT_GT(b->GetStl()->CountTriangles(), before[1]);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(b->GetStl()->CountTriangles(), before[1]) << "one Undo takes back one part's hollowing";
    EXPECT_GT(a->GetStl()->CountTriangles(), before[0]);
}

TEST_F(PagesAtWork, LeavingThePolylinePageStoresItsChoices)
{
    ASSERT_TRUE(Open(SubPageKind::PolylineCut, 5494));
    ::CheckDlgButton(Window(), kPolylineRoundingCheck, BST_CHECKED);
    ::CheckDlgButton(Window(), kPolylineClearanceCheck, BST_CHECKED);
    Type(kPolylineRoundingEdit, L"1.5");
    Type(kPolylineClearanceEdit, L"0.25");
    page->Leave();
    EXPECT_TRUE(Tools().polylineCutRounding->GetValue());
    EXPECT_TRUE(Tools().polylineCutClearance->GetValue());
    EXPECT_FLOAT_EQ(Tools().polylineCutRoundingValue->GetValue(), 1.5f);
    EXPECT_FLOAT_EQ(Tools().polylineCutClearanceValue->GetValue(), 0.25f);

    // Entered again, the page starts from what it stored.
    page->Enter();
    ::CheckDlgButton(Window(), kPolylineRoundingCheck, BST_UNCHECKED);
    page->Leave();
    EXPECT_FALSE(Tools().polylineCutRounding->GetValue());
    EXPECT_FLOAT_EQ(Tools().polylineCutRoundingValue->GetValue(), 1.5f);
}

TEST_F(PagesAtWork, PressingTheChosenTeethShapeAgainChangesNothing)
{
    Tools().teethCutType->SetValue(1);
    ASSERT_TRUE(Open(SubPageKind::TeethCut, 5495));
    int redraws = 0;
    CorvanCore::SetRedrawAllViewsHandler([&redraws] { ++redraws; });
    Press(kTeethTypeRadios[1]);
    EXPECT_EQ(redraws, 0) << "the chosen shape pressed again";
    ::CheckRadioButton(Window(), kTeethTypeRadios[0], kTeethTypeRadios[2], kTeethTypeRadios[2]);
    Press(kTeethTypeRadios[2]);
    EXPECT_EQ(redraws, 1) << "another shape draws the teeth anew";
    Press(kTeethTypeRadios[2]);
    EXPECT_EQ(redraws, 1);
}

// The export's folder is refused with its own message, and nothing on the platform changes.
TEST_F(PagesAtWork, AFolderThatIsOnlyADriveOrNothingIsRefusedWithItsMessage)
{
    GiveMachine();
    ASSERT_TRUE(Cube("kept.stl", 0, 4));
    const size_t steps = Steps();
    ASSERT_TRUE(Open(SubPageKind::SaveAndUnload, 5490));
    ::CheckDlgButton(Window(), kSaveMergeCheck, BST_UNCHECKED);
    const std::wstring refusal = Text(kBadOutputFolder);
    ASSERT_FALSE(refusal.empty());
    for (const wchar_t* folder : {L"C:", L"c:", L"", L"C:\\"}) {
        SCOPED_TRACE(std::wstring(folder).size());
        hvn::win::Prompter::ClearLog();
        Type(kSaveFolderEdit, folder);
        page->Apply();
        EXPECT_EQ(Messages(), std::vector<std::wstring>{refusal});
        EXPECT_EQ(Parts().size(), 1u);
        EXPECT_EQ(Steps(), steps);
    }
}

// The Meridex edition chooses nothing: the platform, merged into one part, goes into a fresh
// temporary folder, and the parts added since the container was shown are unloaded.
TEST_F(PagesAtWork, TheMeridexPageExportsThePlatformMergedIntoTheTemporaryFolder)
{
    const std::string temporary = folder.File("temporary");
    std::filesystem::create_directories(temporary);
    struct TemporaryHere {
        explicit TemporaryHere(const std::string& path) { ::setenv("TMP", path.c_str(), 1); }
        ~TemporaryHere() { ::unsetenv("TMP"); }
    } here(temporary);
    GiveMachine().definition.SetName(L"M");
    ASSERT_TRUE(Open(SubPageKind::SaveAndUnload, 5490, Edition::Meridex));
    dynamic_cast<IUnloadGuard&>(*page).TakeSnapshot();
    ASSERT_TRUE(Cube("a.stl", 0, 4) && Cube("b.stl", 10, 4) && Cube("c.stl", 20, 4));

    page->Apply();
    EXPECT_TRUE(Parts().empty()) << "the parts added went after their export";
    std::vector<std::filesystem::path> projects;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary))
        if (entry.path().extension() == ".corvan")
            projects.push_back(entry.path());
    ASSERT_EQ(projects.size(), 1u) << "the platform went into the temporary folder";
    CorvanCore::Database scene;
    CorvanReadContext context(&scene);
    CorvanSAXProjectFile file;
    ASSERT_TRUE(Load(context, file, projects.front().wstring()));
    std::vector<std::wstring> names;
    for (Part* read : CorvanCore::DataSetQuery<Part>(scene.GetActiveDataSet()))
        names.push_back(read->GetName());
    ASSERT_EQ(names.size(), 1u) << "merged into one part";
    EXPECT_EQ(names.front().rfind(L"M_", 0), 0u) << "named after the machine";
}

// The light main window's save and unload: each part is offered for saving; the saved ones go,
// one the person did not save stays loaded and is selected.
TEST_F(PagesAtWork, SaveAndUnloadKeepsThePartsThatWereNotSavedSelected)
{
    editions_test::QuietFrontEndHost host;
    GuiStateMachine machine(host);
    CDlgCorvanLiteMain dialog(machine, &main);
    ASSERT_TRUE(dialog.Create());
    struct Case {
        bool saveFirst, saveSecond;
        size_t left;
    };
    for (const Case& c : {Case{true, true, 0}, Case{true, false, 1}, Case{false, false, 2}}) {
        SCOPED_TRACE(c.left);
        for (Part* part : Parts())
            Db()->RemoveItem(part, false);
        Part* first = Cube("first.stl", 0, 4);
        Part* second = Cube("second.stl", 10, 4);
        ASSERT_TRUE(first && second);
        SelectOnly(Parts(), {});
        // The first dialog is told to ask for each part, so that the second is offered too.
        const auto answer = [this](bool save, const char* name, const std::wstring& options) {
            return save ? hvn::win::PromptStep{IDOK, nullptr, options + W(folder.File(name))}
                        : hvn::win::PromptStep{IDCANCEL, nullptr, options};
        };
        // Each case saves under names of its own: an existing file would be asked about.
        const std::string tag = std::to_string(c.left);
        hvn::win::Prompter::ScriptSteps({answer(c.saveFirst, ("saved-first-" + tag + ".stl").c_str(), L"@261=1|"),
                                         answer(c.saveSecond, ("saved-second-" + tag + ".stl").c_str(), L"")});
        dialog.RunCommand(MainCommand::SaveAndUnload);
        hvn::win::Prompter::ClearScript();
        const std::vector<Part*> left = Parts();
        ASSERT_EQ(left.size(), c.left);
        if (c.left == 1)
            EXPECT_EQ(left.front(), second);
        for (Part* part : left)
            EXPECT_TRUE(part->IsSelected()) << "what stays is selected";
    }
    dialog.DestroyWindow();
}

// Each part list opens as tall as it has parts, more than its template's own height holds:
// read back from the list that drops and from the box's dropped rectangle.
TEST_F(PagesAtWork, PartListsDropDownToShowEveryPart)
{
    constexpr int kParts = 14;
    for (int i = 0; i < kParts; ++i)
        ASSERT_TRUE(Cube("part" + std::to_string(i) + ".stl", 10.0f * float(i), 4));
    const struct {
        SubPageKind kind;
        unsigned dialogTemplate;
        int list;
        bool jewelleryLine;
    } cases[] = {{SubPageKind::AddPart, 5486, kAddPartList, false}, {SubPageKind::Duplicate, 5487, kDuplicatePartList, false},
        {SubPageKind::Rescale, 5493, kRescalePartList, false}, {SubPageKind::Rotate, 5499, kRotatePartList, true},
        {SubPageKind::Boolean, 1378, kBooleanFirstList, true}, {SubPageKind::Boolean, 1378, kBooleanSecondList, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(Open(c.kind, c.dialogTemplate, c.jewelleryLine ? Edition::Other : Edition::Light, c.jewelleryLine));
        const HWND list = ::GetDlgItem(Window(), c.list);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), kParts);
        const int row = int(::SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
        ::SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        const HWND dropped = ::FindWindowW(L"ComboLBox", nullptr);
        ASSERT_NE(dropped, nullptr);
        RECT r{}, field{}, both{};
        ::GetWindowRect(dropped, &r);
        EXPECT_EQ(r.bottom - r.top, kParts * row + 2) << "every part shows at once";
        ::GetWindowRect(list, &field);
        ::SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&both));
        EXPECT_EQ(both.bottom - field.bottom, r.bottom - r.top);
        ::SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
        page->Leave();
        page->Close();
        page.reset();
    }
}

// The person's No to the export's question keeps the platform with no warning and the page
// stays for another try; an export that fails keeps it too, with its warning; only a written
// one unloads the parts added.
TEST_F(PagesAtWork, AStoppedExportKeepsThePartsWithoutTheFailureWarning)
{
    GiveMachine();
    Db()->MoveItemToDataSet(Db()->GetMainDataSet(), new Corvan::CoordinateSystem, false);
    ASSERT_TRUE(Open(SubPageKind::SaveAndUnload, 5490));
    dynamic_cast<IUnloadGuard&>(*page).TakeSnapshot();
    ASSERT_TRUE(Cube("a.stl", 0, 4));
    // A file where the folder should be: nothing can be written below it.
    const std::string blocked = folder.File("blocked");
    doctest_support::WriteFile(blocked, "x");
    const std::wstring failed = Text(kExportFailedText);
    const struct {
        int answer;
        std::string folder;
        bool warned;
        size_t left;
    } cases[] = {{IDNO, folder.File("out"), false, 1}, {IDYES, blocked + "/inside", true, 1}, {IDYES, folder.File("out"), false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + " " + std::to_string(c.answer));
        ::CheckDlgButton(Window(), kSaveMergeCheck, BST_UNCHECKED);
        Type(kSaveFolderEdit, W(c.folder).c_str());
        hvn::win::Prompter::ClearLog();
        hvn::win::PromptStep answer;
        answer.answer = c.answer;
        hvn::win::Prompter::ScriptSteps({answer});
        page->Apply();
        const std::vector<std::wstring> shown = Messages();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), failed) != shown.end(), c.warned);
        EXPECT_EQ(Parts().size(), c.left);
    }
}
