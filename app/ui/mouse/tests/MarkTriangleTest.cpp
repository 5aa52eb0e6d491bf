// The triangle marking mode: one click on a selected part toggles a mark, inverts a
// triangle, marks a colour area, takes a colour or reads a value out, each change one undo
// step with one trace line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/marking/MarkTriangle.h"
#include "ui/mouse/marking/TriangleMarking.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// A row of `n` unit squares 40 wide along x from x = -100, two triangles each, facing up.
MStlBase* Strip(int n)
{
    auto* mesh = new MStlBase();
    for (int i = 0; i < n; ++i) {
        const int32_t x0 = -100 + 40 * i, x1 = x0 + 40;
        const int32_t a[3] = {x0, -20, 0}, b[3] = {x1, -20, 0}, c[3] = {x1, 20, 0}, d[3] = {x0, 20, 0};
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
    }
    return mesh;
}

std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
    return out;
}

// The screen point over square i of the strip (one unit per pixel, y down).
POINT OverSquare(int i) { return POINT{150 - 100 + 40 * i + 20, 150}; }

class PaintDialog : public IPaintColourTaker {
public:
    void TakePaintColour(uint32_t c, bool o) override
    {
        colour = c;
        own = o;
        ++taken;
    }
    uint32_t colour = 0;
    bool own = false;
    int taken = 0;
};

class MarkTriangle : public ::testing::Test {
protected:
    MarkTriangle() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8);
        hvn::win::Prompter::ClearLog();
        part = new Part(Strip(3));
        owned.reset(part);
        view.set.AddItem(part);
        part->SetSelected(true);
    }
    ~MarkTriangle() override
    {
        view.set.RemoveItem(part, false);
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask);
        MMouseMarkTriangle::SetPaintColourTaker(nullptr);
    }
    void Click(int subMode, POINT at, UINT keys = 0)
    {
        mode.SetSubMode(subMode);
        mode.OnLButtonDown(MK_LBUTTON | keys, at);
        mode.OnLButtonUp(keys, at);
    }
    std::vector<bool> Marks()
    {
        std::vector<bool> out;
        for (MStlTriangle* t : Triangles(*part->GetStl()))
            out.push_back(part->GetMarking()->IsMarked(t));
        return out;
    }
    std::vector<int32_t> Kinds() const { return UndoKinds(manager); }
    std::vector<std::string> Traces(const std::string& start) const
    {
        std::vector<std::string> out;
        for (const auto& e : log.Events())
            if (e.message.rfind("... " + start, 0) == 0)
                out.push_back(e.message);
        return out;
    }

    CorvanCore::Application application;
    OperationManager manager;
    AnsweringMemory memory;
    MLogManager m_logs;
    LONG m_traceMask;
    testlog::Capture log{"Log"};
    SceneView view;
    std::unique_ptr<Part> owned;
    Part* part = nullptr;
    MMouseMarkTriangle mode{&view};
};

TEST_F(MarkTriangle, ToggleTwiceRestoresTheMarkAsTwoLoggedSteps)
{
    Click(MarkTriangleSubMode::Toggle, OverSquare(0));
    const std::vector<bool> once = Marks();
    EXPECT_EQ(std::count(once.begin(), once.end(), true), 1);
    Click(MarkTriangleSubMode::Toggle, OverSquare(0));
    EXPECT_EQ(Marks(), std::vector<bool>(6, false));
    // Mark toggles in a row merge into the first one's undo step.
    EXPECT_EQ(Kinds(), std::vector<int32_t>{70});
    const std::vector<std::string> lines = Traces("Toggle Marking for Triangle: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] [") , std::string::npos);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), ", part: ");

    // No step where nothing is hit, nor on a part that is not selected.
    Click(MarkTriangleSubMode::Toggle, POINT{10, 10});
    part->SetSelected(false);
    Click(MarkTriangleSubMode::Toggle, OverSquare(0));
    EXPECT_EQ(Kinds().size(), 1u);
}

TEST_F(MarkTriangle, InvertReversesTheTriangleAsOneStep)
{
    Click(MarkTriangleSubMode::Invert, OverSquare(1));
    int down = 0;
    for (MStlTriangle* t : Triangles(*part->GetStl()))
        down += t->normal[2] < 0;
    EXPECT_EQ(down, 1);
    // The mesh's own copy for a virtual copy is a step of its own before it.
    ASSERT_FALSE(Kinds().empty());
    EXPECT_EQ(Kinds().back(), 80);
    EXPECT_EQ(Traces("Invert Triangle: [").size(), 1u);
}

TEST_F(MarkTriangle, DeleteRemovesTheClickedTriangleAsOneUndoableStep)
{
    Click(MarkTriangleSubMode::Delete, OverSquare(2));
    EXPECT_EQ(part->GetStl()->CountTriangles(), 5u);
    ASSERT_FALSE(Kinds().empty());
    EXPECT_EQ(Kinds().back(), 86);
    // Both triangles of square 2 start at its corner (-20, -20).
    EXPECT_EQ(Traces("Delete Triangle: [-20 -20 0] [20 ").size(), 1u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 6u);
    // Nothing hit: nothing deleted.
    Click(MarkTriangleSubMode::Delete, POINT{10, 10});
    EXPECT_EQ(part->GetStl()->CountTriangles(), 6u);
}

TEST_F(MarkTriangle, ColourAreaFloodsOrTogglesEverySameColouredTriangle)
{
    // Squares 0 and 2 red, square 1 blue: red is not connected across the blue square.
    const uint32_t red = 0x000000FF, blue = 0x00FF0000;
    std::vector<MStlTriangle*> t = Triangles(*part->GetStl());
    for (size_t i = 0; i < t.size(); ++i)
        t[i]->SetColor(i / 2 == 1 ? blue : red);
    struct Case {
        const char* name;
        UINT keys;
        std::vector<bool> marks;
    };
    const Case cases[] = {
        {"flood stops at another colour", 0, {true, true, false, false, false, false}},
        {"shift takes every red triangle", MK_SHIFT, {true, true, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part->GetMarking()->UnmarkAll();
        Click(MarkTriangleSubMode::ColourArea, OverSquare(0), c.keys);
        EXPECT_EQ(Marks(), c.marks);
        // Again on a marked triangle: the same triangles are unmarked.
        Click(MarkTriangleSubMode::ColourArea, OverSquare(0), c.keys);
        EXPECT_EQ(Marks(), std::vector<bool>(6, false));
    }
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{308, 308, 308, 308}));
    const std::vector<std::string> lines = Traces("Color Area based on triangle: ");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(" with color 0xFF, part: "), std::string::npos) << lines[0];
}

TEST_F(MarkTriangle, ColourAreaWithShiftOnAColourlessMeshTakesItWhole)
{
    // Hide one triangle: the whole-mesh toggle ignores visibility.
    Triangles(*part->GetStl())[5]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    Click(MarkTriangleSubMode::ColourArea, OverSquare(0), MK_SHIFT);
    EXPECT_EQ(Marks(), std::vector<bool>(6, true));
    EXPECT_NE(Traces("Color Area")[0].find("with color 0xFFFFFF"), std::string::npos);
}

TEST_F(MarkTriangle, TakeColourFromTheTriangleOrElseTheMaterial)
{
    PaintDialog dialog;
    MMouseMarkTriangle::SetPaintColourTaker(&dialog);
    bool own = true;
    const uint32_t material = MMouseMarkTriangle::TriangleOrMaterialColour(*Triangles(*part->GetStl())[0], *part, own);
    EXPECT_FALSE(own);
    Click(MarkTriangleSubMode::TakeColour, OverSquare(0));
    EXPECT_EQ(dialog.taken, 1);
    EXPECT_EQ(dialog.colour, material);
    EXPECT_FALSE(dialog.own);

    for (MStlTriangle* t : Triangles(*part->GetStl()))
        t->SetColor(0x00123456);
    Click(MarkTriangleSubMode::TakeColour, OverSquare(2));
    EXPECT_EQ(dialog.colour, 0x00123456u);
    EXPECT_TRUE(dialog.own);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(MarkTriangle, ReadOuts)
{
    MStlTriangle up;
    up.normal[2] = 1;
    MStlTriangle down;
    down.normal[2] = -1;
    EXPECT_FLOAT_EQ(MMouseMarkTriangle::NormalAngle(up), 90.0f);
    EXPECT_FLOAT_EQ(MMouseMarkTriangle::NormalAngle(down), -90.0f);

    ResourceTextTable texts;
    texts.Set(34728, L"angle %.2f");
    ScopedResourceTextProvider provider(&texts);
    Click(MarkTriangleSubMode::Angle, OverSquare(0));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    const std::wstring text = hvn::win::Prompter::Log()[0].text;
    EXPECT_NE(text.find(L"90.00"), std::wstring::npos) << std::string(text.begin(), text.end());
    // Without a tooling analysis the value read-out shows nothing.
    Click(MarkTriangleSubMode::AnalysedValue, OverSquare(0));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

// The tooling analysis a value read-out asks: one fraction for every triangle.
class FixedAnalysis : public IToolingAnalysisValues {
public:
    bool FractionAt(const MStlTriangle&, double& f) override
    {
        f = fraction;
        return known;
    }
    double GetMinimum() const override { return minimum; }
    double GetMaximum() const override { return maximum; }
    bool known = true;
    double fraction = 0, minimum = 0, maximum = 0;
};

// The thickness at the clicked triangle, in the user unit, in the text of its place on the
// scale (at the lower end, between, at the upper end) and of its size (below 1 or not).
TEST_F(MarkTriangle, TheValueReadOutTakesTheTextOfItsPlaceAndSize)
{
    ResourceTextTable texts;
    for (unsigned id = 34729; id <= 34734; ++id)
        texts.Set(id, (L"#" + std::to_wstring(id) + L" %.2f %s").c_str());
    ScopedResourceTextProvider provider(&texts);
    const MUserUnit& unit = MUserUnit::GetInstance();
    const auto internal = [&](double v) { return double(unit.ConvertFromUIToStlUnits(v)); };
    struct Case {
        double fraction, minimum, maximum;
        unsigned text;
        const wchar_t* value;
    };
    const Case cases[] = {
        {0.0, 0.5, 1.5, 34729, L"0.50"}, {0.0, 1.0, 2.0, 34730, L"1.00"}, {0.5, 0.5, 1.0, 34731, L"0.75"},
        {0.5, 1.0, 3.0, 34732, L"2.00"}, {1.0, 0.2, 0.8, 34733, L"0.80"}, {1.0, 1.0, 4.0, 34734, L"4.00"},
    };
    FixedAnalysis analysis;
    MMouseMarkTriangle::SetToolingAnalysis(&analysis);
    for (const Case& k : cases) {
        analysis.fraction = k.fraction;
        analysis.minimum = internal(k.minimum);
        analysis.maximum = internal(k.maximum);
        hvn::win::Prompter::ClearLog();
        Click(MarkTriangleSubMode::AnalysedValue, OverSquare(1));
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << k.text;
        const std::wstring shown = hvn::win::Prompter::Log()[0].text;
        const std::wstring expected = L"#" + std::to_wstring(k.text) + L" " + k.value + L" " + unit.GetName();
        EXPECT_EQ(shown, expected) << std::string(shown.begin(), shown.end());
    }
    // A triangle the analysis has no value for shows nothing.
    analysis.known = false;
    hvn::win::Prompter::ClearLog();
    Click(MarkTriangleSubMode::AnalysedValue, OverSquare(1));
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    MMouseMarkTriangle::SetToolingAnalysis(nullptr);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

} // namespace

TEST_F(MarkTriangle, ToolWindowsToggleAndEndTheirSubMode)
{
    RegisterMarkingModes();
    MMouseManager mice;
    ASSERT_NE(mice.GetOrCreateMode(&view, 0), nullptr);
    using namespace TriangleMarking;
    EXPECT_TRUE(Toggle(MarkTriangleSubMode::AnalysedValue, &mice));
    EXPECT_TRUE(IsActive(MarkTriangleSubMode::AnalysedValue, &mice));
    EXPECT_FALSE(IsActive(MarkTriangleSubMode::Angle, &mice));
    // The same button again ends it.
    EXPECT_FALSE(Toggle(MarkTriangleSubMode::AnalysedValue, &mice));
    EXPECT_FALSE(mice.IsModeActive(0));
    // Leaving a page ends either read-out, and nothing else.
    Toggle(MarkTriangleSubMode::Angle, &mice);
    EXPECT_TRUE(End(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue, &mice));
    EXPECT_FALSE(End(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue, &mice));
    Toggle(MarkTriangleSubMode::TakeColour, &mice);
    EXPECT_FALSE(End(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue, &mice));
    EXPECT_TRUE(IsActive(MarkTriangleSubMode::TakeColour, &mice));
}
