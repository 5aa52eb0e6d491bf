#include <cmath>
#include <limits>

#include "DocumentFixture.h"
#include "document/parts/Confirmers.h"
#include "document/dialogs/PartDialogs.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/PropertyCollection.h"

using namespace doctest_support;
using hvn::win::Prompter;

namespace {

class PartImport : public DocumentTest {
protected:
    PartImport()
    {
        Prompter::SetOverrunHandler([](const hvn::win::Prompt& p) {
            ADD_FAILURE() << "unexpected question " << std::string(p.kind.begin(), p.kind.end()) << ":"
                          << std::string(p.text.begin(), p.text.end());
        });
    }
    ~PartImport() override { EXPECT_EQ(Prompter::StepsLeft(), 0u); }

    // IMPORT_STL_EX as the open command uses it, with translate mode and state.
    bool Import(const std::string& path, CorvanCore::Part*& part, int translateMode = 0,
                Confirmers::OversizedPartState* state = nullptr)
    {
        part = nullptr;
        return document->IMPORT_STL_EX(W(path), false, true, part, -1, true, true, nullptr, translateMode, state);
    }
    static hvn::win::PromptStep Press(int button)
    {
        DialogStep step;
        step.button = button;
        return MakeStep(step);
    }
};

} // namespace

TEST_F(PartImport, FileSizesAndCountField)
{
    CorvanCore::Part* part = nullptr;
    // Header and count only: refused with the message.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    EXPECT_FALSE(Import(Stl("84.stl", std::string(84, '\0')), part));
    EXPECT_EQ(MessageBoxes(), 1u);
    // 85 to 133 bytes pass the size test with no records to measure.
    for (size_t size : {85u, 133u}) {
        EXPECT_TRUE(Import(Stl("short.stl", std::string(size, '\0')), part)) << size;
        EXPECT_EQ(MessageBoxes(), 1u);
    }
    // A count field that disagrees with the size: the records the size holds are read.
    EXPECT_TRUE(Import(Stl("count.stl", BinaryStl(Cube(0, 0, 0, 10), 1000)), part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
}

TEST_F(PartImport, CoordinatesThatCannotBecomeMeshPointsAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Triangle> bad = Cube(0, 0, 0, 10);
    bad[3][4] = nan;
    std::vector<Triangle> infinite = Cube(0, 0, 0, 10);
    infinite[7][0] = inf;
    // Far beyond what any accepted scale brings into range, with a remembered "rescale" at 1.
    std::vector<Triangle> huge = Cube(1e30f, 1e30f, 0, 1e29f);
    for (const auto& [name, triangles] :
         {std::pair{"nan.stl", bad}, std::pair{"inf.stl", infinite}, std::pair{"huge.stl", huge}}) {
        Confirmers::OversizedPartState remembered;
        remembered.applyToAll = true;
        Prompter::ClearLog();
        Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        CorvanCore::Part* part = nullptr;
        EXPECT_FALSE(Import(Stl(name, BinaryStl(triangles)), part, 1, &remembered)) << name;
        EXPECT_EQ(part, nullptr);
        EXPECT_EQ(MessageBoxes(), 1u) << name;
    }
    EXPECT_TRUE(Parts().empty());
}

TEST_F(PartImport, FarAwayPartAsksWhereToPutIt)
{
    // 1 m cube 500 m from the origin, 10000 units per millimetre.
    const std::string path = Stl("far.stl", BinaryStl(Cube(500000, 0, 0, 1000)));
    CorvanCore::Part* part = nullptr;

    Prompter::ScriptSteps({Press(IDCANCEL)});
    EXPECT_TRUE(Import(path, part));
    EXPECT_EQ(part, nullptr);
    EXPECT_TRUE(Parts().empty());

    // OK: the box's minimum corner lands on the platform point (the origin here).
    Prompter::ScriptSteps({Press(IDOK)});
    ASSERT_TRUE(Import(path, part));
    ASSERT_NE(part, nullptr);
    MStlBase* mesh = part->GetStl();
    EXPECT_NEAR(mesh->GetBoundingBoxMinX(), 0.0, 1.0);
    EXPECT_NEAR(mesh->GetBoundingBoxMinY(), 0.0, 1.0);
    EXPECT_NEAR(mesh->GetBoundingBoxMaxX(), 1000.0 * 10000.0, 1.0);

    // The second button: the reader's own centring.
    Prompter::ScriptSteps({Press(CDlgPartTranslate::IDC_KEEP)});
    ASSERT_TRUE(Import(path, part));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->GetStl()->GetBoundingBoxMinX(), -500.0 * 10000.0, 1.0);

    // Translate mode 1 never asks.
    ASSERT_TRUE(Import(path, part, 1));
    EXPECT_NE(part, nullptr);
}

TEST_F(PartImport, RememberedOversizeAnswers)
{
    // 50 km: beyond the range at 10000 units per millimetre and the safety factor 5.
    const std::string path = Stl("big.stl", BinaryStl(Cube(0, 0, 0, 50000)));
    CorvanCore::Part* part = nullptr;
    Confirmers::OversizedPartState skip;
    skip.applyToAll = true;
    skip.result = Confirmers::OversizedPartState::Skip;
    EXPECT_TRUE(Import(path, part, 0, &skip));
    EXPECT_EQ(part, nullptr);

    Confirmers::OversizedPartState rescale;
    rescale.applyToAll = true;
    rescale.scale = 0.1;
    rescale.appendScaleToName = true;
    ASSERT_TRUE(Import(path, part, 0, &rescale));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->GetStl()->GetBoundingBoxMaxX(), 5000.0 * 10000.0, 1.0);
    EXPECT_NE(part->GetName(), L"big"); // the scale was appended
    EXPECT_EQ(part->GetName().rfind(L"big", 0), 0u);
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(PartImport, NamesSideFileAndUndo)
{
    const std::string path = Stl("bracket.stl", BinaryStl(Cube(0, 0, 0, 10)));
    WriteFile(folder.File("bracket.inf"), "[User Info]\r\nCustomer=ACME\r\nOrder=17\r\nno pair here\r\n");
    CorvanCore::Part* first = nullptr;
    CorvanCore::Part* second = nullptr;
    ASSERT_TRUE(Import(path, first));
    const CMapStringToString& info = document->GetUserInformation();
    EXPECT_EQ(info.GetCount(), 2);
    CString value;
    EXPECT_TRUE(info.Lookup(L"Customer", value));
    EXPECT_EQ(std::wstring(value), L"ACME");
    EXPECT_TRUE(info.Lookup(L"Order", value));
    EXPECT_EQ(std::wstring(value), L"17");

    ASSERT_TRUE(Import(Stl("other.stl", BinaryStl(Cube(0, 0, 0, 10))), second));
    EXPECT_EQ(document->GetUserInformation().GetCount(), 0); // no side file: emptied

    ASSERT_TRUE(Import(path, second));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), L"bracket");
    EXPECT_NE(second->GetName(), first->GetName());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(Parts().size(), 3u);

    // One undo removes the last part only.
    EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(Parts().size(), 2u);
}

TEST_F(PartImport, AsciiFilesBecomePartsToo)
{
    const std::string text = "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n";
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(Import(Stl("tri.stl", text), part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 1u);
    EXPECT_EQ(part->GetName(), L"tri");

    // A facet whose corners coincide leaves an empty mesh: nothing to measure or ask about.
    const std::string degenerate = "solid d\n facet normal 0 0 1\n  outer loop\n   vertex 1 1 1\n"
                                   "   vertex 1 1 1\n   vertex 1 1 1\n  endloop\n endfacet\nendsolid d\n";
    ASSERT_TRUE(Import(Stl("degenerate.stl", degenerate), part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 0u);
}

TEST_F(PartImport, AsciiFileWithCoordinatesOutOfRangeIsRefusedWhole)
{
    const std::string text = "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n"
                             "   vertex 1e30 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n";
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    CorvanCore::Part* part = nullptr;
    EXPECT_FALSE(Import(Stl("far.stl", text), part));
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(MessageBoxes(), 1u);
}

TEST_F(PartImport, EjectorPinSideFileGivesUniqueIds)
{
    const std::string path = Stl("pin.stl", BinaryStl(Cube(0, 0, 0, 4)));
    std::string id;
    PutU32(id, 41);
    WriteFile(folder.File("pin.ejp"), id);
    CorvanCore::Part* first = nullptr;
    CorvanCore::Part* second = nullptr;
    ASSERT_TRUE(Import(path, first));
    ASSERT_TRUE(Import(path, second));
    using PinId = CorvanCore::SimplePropertyValue<int32_t>;
    auto* a = dynamic_cast<PinId*>(first->GetProperty(L"EjectorPin.Id"));
    auto* b = dynamic_cast<PinId*>(second->GetProperty(L"EjectorPin.Id"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetValue(), 41);
    EXPECT_EQ(b->GetValue(), 42);
    // A short side file changes nothing.
    WriteFile(folder.File("short.ejp"), "ab");
    CorvanCore::Part* third = nullptr;
    ASSERT_TRUE(Import(Stl("short.stl", BinaryStl(Cube(0, 0, 0, 4))), third));
    EXPECT_EQ(third->GetProperty(L"EjectorPin.Id"), nullptr);
}
