// The create-part tool: the bodies of the shapes, the checks before a step, the dialog's
// slots (radius and diameter in step, no negative sizes), its settings per length unit and
// the step it records.
#include <gtest/gtest.h>

#include "CreationTestSupport.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "tools/creation/CreatePartDialog.h"
#include "tools/creation/CreatePartOperation.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using CreatePart::Parameters;

// Fills the size slots from the front in the order given; slots not named keep what Parameters
// starts with. The list must not be longer than the slots.
Parameters Block(int type, std::initializer_list<float> values)
{
    Parameters p;
    p.type = type;
    size_t k = 0;
    for (float v : values)
        p.values[k++] = v;
    return p;
}

TEST(CreatePartBodies, EachBuiltShapeSpansItsSizesAndTheOthersBuildNone)
{
    // Sizes in millimetres at 10000 units each; the extents expected along x, y, z (curved
    // shapes within their chords).
    const struct {
        // The sizes stand in slot order, which differs by shape. A radius of 5 spans 10, and the
        // ring of radius 25 with a tube of 5 spans 2 * (25 + 5) = 60 across and 2 * 5 = 10 in
        // height. The slider's height is its block and fin together, 5 + 10 = 15.
        Parameters block;
        double x, y, z;
    } cases[] = {
        {Block(0, {10, 20, 5}), 10, 20, 5},
        {Block(1, {5, 10, 0.01f}), 10, 10, 10},
        {Block(2, {5, 2.5f, 10, 0.01f}), 10, 10, 10},
        {Block(5, {5, 0.01f}), 10, 10, 10},
        {Block(6, {25, 5, 0.01f}), 60, 60, 10},
        {Block(7, {10, 20, 5, 1, 0.01f}), 10, 20, 5},
        {Block(8, {10, 20, 5, 1}), 10, 20, 5},
        {Block(9, {10, 10, 5, 2, 0.01f, 15, 30, 15, 30, 1}), 10, 10, 5},
        // The slider's fin stands on its block.
        {Block(10, {10, 10, 5, 5, 2, 10}), 10, 10, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block.type);
        std::unique_ptr<MStlBase> mesh = CreatePart::BuildBody(c.block, 10000.0);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->CountTriangles(), 0u);
        // One percent of the size is allowed, 1000 units for 10 mm, because a curved side made of
        // flat facets can fall slightly short of its true radius.
        EXPECT_NEAR(mesh->GetBoundingBoxMaxX() - mesh->GetBoundingBoxMinX(), c.x * 10000, 0.01 * c.x * 10000);
        EXPECT_NEAR(mesh->GetBoundingBoxMaxY() - mesh->GetBoundingBoxMinY(), c.y * 10000, 0.01 * c.y * 10000);
        EXPECT_NEAR(mesh->GetBoundingBoxMaxZ() - mesh->GetBoundingBoxMinZ(), c.z * 10000, 0.01 * c.z * 10000);
    }
    // For these three shapes only a mesh is asked for, not its extents.
    for (const Parameters& p : {Block(3, {5, 2.5f, 10, 4}), Block(4, {5, 10, 6}), Block(11, {1.5f, 20, 3, 1.5f, 0.01f})})
        EXPECT_NE(CreatePart::BuildBody(p, 10000.0), nullptr) << p.type;
    // One number past the last shape and one below the first: both give a null mesh.
    for (int type : {12, -1})
        EXPECT_EQ(CreatePart::BuildBody(Block(type, {10, 10, 10, 1, 0.01f}), 10000.0), nullptr) << type;
}

TEST(CreatePartBodies, SizesAtOrBelowZeroFewSidesAndANarrowPinHeadAreRefused)
{
    // Most cases sit on a limit. Three sides pass, while 2.9 counts as two and fails. A rounding
    // of 1 fits a height of 2 exactly but not 1.5, and 5.5 on both sides of a 10 mm box would need
    // 11. Two 45 degree slopes over a height of 5 each take 5 of the 10 mm, so nothing remains on
    // top. NAN compares false with every number, so it has to be refused explicitly or by a test
    // that demands a positive size. The pin's head must be wider than its shaft, so 3 against 3
    // fails.
    const struct {
        Parameters block;
        uint32_t problem;
    } cases[] = {
        {Block(0, {10, 10, 10}), 0},
        {Block(0, {10, 0, 10}), CreatePart::kSizeNotPositive},
        {Block(1, {5, 10, 0}), CreatePart::kSizeNotPositive},       // no tolerance
        {Block(2, {5, 0, 10, 0.01f}), 0},                           // a pointed cone
        {Block(3, {5, 2.5f, 10, 2.9f}), CreatePart::kSizeNotPositive}, // two sides
        {Block(4, {5, 10, 3}), 0},
        {Block(5, {NAN, 0.01f}), CreatePart::kSizeNotPositive},
        {Block(11, {3, 20, 3, 1.5f, 0.01f}), CreatePart::kPinHeadTooNarrow},
        {Block(11, {1.5f, 20, 3, 1.5f, 0.01f}), 0},
        {Block(7, {10, 10, 2, 1, 0.01f}), 0},                          // rounded all round
        {Block(7, {10, 10, 1.5f, 1, 0.01f}), CreatePart::kSizesDoNotFit}, // radius over half the height
        {Block(8, {10, 10, 10, 5.5f}), CreatePart::kSizesDoNotFit},
        {Block(9, {10, 10, 5, 2, 0.01f, 15, 30, 15, 30, 1}), 0},
        {Block(9, {10, 10, 5, 2, 0.01f, 90, 0, 0, 0, 1}), CreatePart::kSizesDoNotFit},
        {Block(9, {10, 10, 5, 2, 0.01f, 45, 45, 0, 0, 1}), CreatePart::kSizesDoNotFit}, // no top left
        {Block(10, {10, 10, 5, 10, 2, 10}), CreatePart::kSizesDoNotFit},              // fin as long as its block
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreatePart::CheckParameters(c.block), c.problem) << c.block.type;
}

// Drives the create-part dialog as a modeless window, so a test can act and check in turn without
// scripting the dialog itself. Only the message boxes it raises need a queued answer, and that
// must be there before the call that raises them.
class CreateDialog : public creationtest::DialogTest {
protected:
    // Closes the window also when an assertion has left the test early, and before the base
    // fixture is torn down.
    ~CreateDialog() override { Close(); }
    void Open()
    {
        dialog = std::make_unique<CDlgCreateSTL>(&main);
        ASSERT_TRUE(dialog->Create(CDlgCreateSTL::kTemplate, &main));
        dialog->ShowWindow(SW_SHOW);
    }
    // The window goes before its object. A window already destroyed, or a dialog never opened, is
    // passed over, so calling this again does nothing.
    void Close()
    {
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
    }
    std::wstring Text(UINT id)
    {
        wchar_t text[64] = {};
        ::GetWindowTextW(::GetDlgItem(dialog->m_hWnd, int(id)), text, 64);
        return text;
    }
    std::wstring Slot(int k) { return Text(CDlgCreateSTL::kFirstEdit + UINT(k)); }
    void Type(int k, const wchar_t* text) { ::SetDlgItemTextW(dialog->m_hWnd, int(CDlgCreateSTL::kFirstEdit + k), text); }
    // LB_SETCURSEL sends no notification, so the selection change that makes the dialog switch
    // shapes is sent by hand.
    void Choose(int shape)
    {
        HWND list = ::GetDlgItem(dialog->m_hWnd, int(CDlgCreateSTL::kList));
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(shape), 0);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCreateSTL::kList, LBN_SELCHANGE), LPARAM(list));
    }
    void Ok() { ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDOK, 0); }
    bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, int(id))) != FALSE; }
    size_t Parts() { return size_t(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), false)); }

    std::unique_ptr<CDlgCreateSTL> dialog;
};

TEST_F(CreateDialog, AFreshSetOpensOnTheBoxInEitherUnitAndInchesKeepTheMillimetreHalves)
{
    // Inches come second so that the value saved there could overwrite the millimetre one if the
    // two were not kept apart.
    for (const auto& [unit, size] : {std::pair{MUserUnit::UNIT_MM, L"10.0000"}, {MUserUnit::UNIT_INCH, L"1.0000"}}) {
        MUserUnit::GetInstance().SetUnit(unit);
        Open();
        EXPECT_EQ(dialog->GetCurrentShape(), 0);
        EXPECT_EQ(Slot(0), size);
        EXPECT_TRUE(Shown(CDlgCreateSTL::kFirstEdit + 2));
        // A box has three sizes, so the fourth slot is hidden.
        EXPECT_FALSE(Shown(CDlgCreateSTL::kFirstEdit + 3));
        if (unit == MUserUnit::UNIT_INCH) {
            Type(0, L"2");
            Ok();
        }
        Close();
    }
    // The preference holds one value per unit, and GetCurrent follows the unit set at the time.
    // Nothing is converted: the saved 2 inches would be 50.8 mm, yet the millimetre value is still
    // 10.
    auto* x = PreferenceDual<float>(L"Dialog_Settings/Create_Part/CreatePart_Box", L"x");
    ASSERT_NE(x, nullptr);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_FLOAT_EQ(x->GetCurrent(), 2.0f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_FLOAT_EQ(x->GetCurrent(), 10.0f);
}

TEST_F(CreateDialog, EveryShapeShowsItsOwnPicture)
{
    Open();
    HWND picture = ::GetDlgItem(dialog->m_hWnd, int(CDlgCreateSTL::kPicture));
    // Handles are gathered in a set, so two shapes sharing one picture would make the final count
    // too small.
    std::set<HBITMAP> shown;
    for (int shape = 0; shape < CreatePart::kShapeCount; ++shape) {
        Choose(shape);
        const auto image = HBITMAP(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        EXPECT_NE(image, nullptr) << "shape " << shape;
        shown.insert(image);
    }
    EXPECT_EQ(shown.size(), size_t(CreatePart::kShapeCount));
}

TEST_F(CreateDialog, RadiusAndDiameterFollowEachOtherOnceAndMinusSignsGo)
{
    Open();
    Choose(1); // cylinder: radius, height, tolerance, diameter
    EXPECT_TRUE(Shown(CDlgCreateSTL::kFirstEdit + 3));
    EXPECT_EQ(Slot(3), L"10.0000");
    // A comma is read as the decimal sign: radius 2.5 gives diameter 5. The derived slot is
    // written in short form, while freshly loaded values show four decimals.
    Type(0, L"2,5");
    EXPECT_EQ(Slot(3), L"5");
    EXPECT_EQ(Slot(0), L"2,5") << "the typed slot is not echoed back";
    // The link works the other way too, 7 / 2 = 3.5, and setting the radius does not start another
    // round back to the diameter.
    Type(3, L"7");
    EXPECT_EQ(Slot(0), L"3.5");

    // The minus sign brings up a message while the text is being set, so its answer is queued
    // before typing.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    Type(1, L"-4");
    EXPECT_EQ(Slot(1), L"4");
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);

    // Leaving the cylinder and returning reloads its slots, which is why 3.5 now reads 3.5000.
    Choose(0);
    Choose(1);
    EXPECT_EQ(Slot(0), L"3.5000") << "a shape's values survive switching away and back";
    EXPECT_EQ(Slot(3), L"7.0000");
}

TEST_F(CreateDialog, OkCreatesOnePartAsOneStepAndTheCountIsStoredWhole)
{
    Open();
    Choose(3); // pyramid
    // The number of sides is whole and is cut, not rounded: 4.7 is stored as 4.
    Type(3, L"4.7");
    Ok();
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 62);
    EXPECT_EQ(Parts(), 1u);
    EXPECT_EQ(PreferenceValue<int32_t>(L"Dialog_Settings/Create_Part/CreatePart_Pyramid", L"n", 0), 4);
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgCreateSTL::kChapter, L"cur_part", 0), 3);
    Close();
    // The new dialog object can know the shape and its sizes only from the stored preferences.
    Open();
    EXPECT_EQ(dialog->GetCurrentShape(), 3);
    EXPECT_EQ(Slot(3), L"4.0000");
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(Parts(), 0u) << "undo takes the part away";
}

TEST_F(CreateDialog, ARefusedShapeRunsNothingSavesNothingAndStaysOpen)
{
    Open();
    Choose(11); // ejector pin: d1, l1, d2, l2, tolerance
    // Head and shaft both get a diameter of 3, and the head has to be the wider one.
    Type(0, L"3");
    Type(2, L"3");
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    Ok();
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"3"), std::wstring::npos) << hvn::win::Prompter::Log()[0].text;
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Parts(), 0u);
    // The fallback of -1 differs from the expected 0, so this reads a stored value: still the box,
    // not shape 11.
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgCreateSTL::kChapter, L"cur_part", -1), 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

// Counts the view resets the create step asks of the frame.
class FitCountingHost : public DocumentHooks::ICommandHost {
public:
    int32_t GetApplicationMode() const override { return 0; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow) const override { return false; }
    void ShowToolWindow(DocumentHooks::ToolWindow, const DocumentHooks::ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}
    void ResetAndFitActiveView() override { ++fits; }
    int fits = 0;
};

TEST_F(CreateDialog, TheViewIsFittedToANewPartAndLeftAloneWhenNothingIsMade)
{
    FitCountingHost host;
    // The hook keeps a pointer to this local host, so it has to be cleared before the test
    // returns. The checks in between are EXPECTs, which do not leave early.
    DocumentHooks::InstallCommandHost(&host);
    Open();
    Choose(11); // ejector pin refused: head not wider than its shaft
    Type(0, L"3");
    Type(2, L"3");
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    Ok();
    // Opening the dialog and choosing a shape must not fit the view either, or the count would
    // already be above zero.
    EXPECT_EQ(host.fits, 0) << "nothing was made";
    Choose(0); // box
    Ok();
    EXPECT_EQ(Parts(), 1u);
    EXPECT_EQ(host.fits, 1);
    DocumentHooks::InstallCommandHost(nullptr);
}

TEST_F(CreateDialog, UnderAQuotationTheShapeStartsANewProjectAfterTheQuestions)
{
    auto document = std::make_unique<CCorvanDoc>();
    document->OnNewDocument();
    // One part is in the project beforehand, so the counts show whether the project was kept or
    // replaced.
    db.MoveItemToDataSet(db.GetActiveDataSet(), new CorvanCore::Part(creationtest::Cube(10000)), false);
    // The modified mark is what makes the step ask about the quotation.
    document->CreateQuotationData()->modified = true;
    const auto run = [] {
        auto operation = std::make_unique<OperationCreateShape>();
        operation->GetParameters() = Block(1, {5, 10, 0.01f});
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    };
    // Cancel at the question stops the step before it touches anything. StepsLeft at zero proves
    // that the question was really asked.
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    EXPECT_FALSE(run());
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the quotation question";
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Parts(), 1u) << "the project is left as it was";

    // No discards the quotation's changes and goes on: the mark is cleared and the earlier part is
    // gone with the old project.
    hvn::win::Prompter::ScriptSteps({{IDNO, nullptr, {}}});
    EXPECT_TRUE(run());
    EXPECT_FALSE(document->GetQuotationData()->modified);
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 62);
    EXPECT_EQ(Parts(), 1u) << "the new project holds the new shape alone";

    // The shape just made is unsaved project work: asked about before the next new project.
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    EXPECT_FALSE(run());
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the project's question";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    hvn::win::Prompter::ScriptSteps({{IDNO, nullptr, {}}});
    EXPECT_TRUE(run());
    // The list still holds one entry after a second shape, as the new project starts with an empty
    // undo list.
    EXPECT_EQ(operations.GetUndoList().size(), 1u) << "each shape is a project of its own";
    EXPECT_EQ(Parts(), 1u);
    // Undo empties the current project; it does not bring back the shape of the one before.
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(Parts(), 0u);
}

} // namespace
