// The recorded feature operations carried out on the operands' parts: closed results of the
// right volume, one undoable step applied once, and refusals that change nothing.
#include <gtest/gtest.h>

#include "EnglishDialogHost.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "common/progress/MProgress.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "tooling/design/FeatureOperations.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/objects/Holes.h"

namespace {

using CorvanCore::Part;
using ToolingDesign::FeatureOperationsRun;

constexpr int32_t kMm = 10000;
constexpr int32_t kSide = 10 * kMm;
// The cast makes the whole product a double: 100000 cubed is 1e15, far beyond int32_t but still
// exact in a double.
constexpr double kCube = double(kSide) * kSide * kSide;

// What an outside checker asks of a result: closed and consistently oriented, no triangle
// crossing another, and its volume.
double CheckedVolume(MStlBase& mesh)
{
    // A failed expectation is recorded and the function goes on, so the caller still gets a volume
    // to compare.
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0) << "closed, manifold and consistently oriented";
    MStlAnalyser& analyser = GetMeshAnalyser(&mesh);
    EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0) << "no crossing or degenerate triangles";
    return modellingtest::Volume(mesh);
}

// The turns the mesh's surface makes around the point (the sum of its triangles' signed
// solid angles): 1 inside a closed outward mesh, 0 outside it.
double WindingNumber(MStlBase& mesh, std::array<double, 3> at)
{
    using V = std::array<double, 3>;
    // The signed solid angle of a triangle with corners a, b, c seen from the origin obeys
    // tan(angle / 2) = a . (b x c) / (|a||b||c| + (a . b)|c| + (b . c)|a| + (c . a)|b|). The loop
    // moves the corners so that the point is the origin. The point must not lie on the surface,
    // where the angle is not defined.
    const auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    double sum = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        V v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = {t->points[i]->x - at[0], t->points[i]->y - at[1], t->points[i]->z - at[2]};
        const V bc{v[1][1] * v[2][2] - v[1][2] * v[2][1], v[1][2] * v[2][0] - v[1][0] * v[2][2],
                   v[1][0] * v[2][1] - v[1][1] * v[2][0]};
        const double la = std::sqrt(dot(v[0], v[0])), lb = std::sqrt(dot(v[1], v[1])), lc = std::sqrt(dot(v[2], v[2]));
        // The denominator turns negative for a triangle seen under more than pi; atan2 keeps the
        // right angle there, where a plain arctangent of the quotient would not.
        sum += 2 * std::atan2(dot(v[0], bc),
                              la * lb * lc + dot(v[0], v[1]) * lc + dot(v[1], v[2]) * la + dot(v[2], v[0]) * lb);
    });
    // A full sphere is 4 pi. From a cube's middle each of the six faces covers 2 pi / 3, which
    // adds up to 4 pi and gives 1.
    return sum / (4 * std::numbers::pi);
}

class FeatureOperationsTest : public EnglishDialogHost {
public:
    ~FeatureOperationsTest() override
    {
        // The tooling goes first, while the application, its database and the operation manager
        // still exist.
        tooling.reset();
        // The prompter's script and log and the abort flag are shared by the whole process, so
        // they are cleared here to keep one test from answering or cancelling the next.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MProgress::ResetAbortFlag();
    }
    // A 10 mm cube placed at (20, 0, 0) mm as the operand.
    MToolingStlData* AddCavity()
    {
        auto* mesh = new MStlBase;
        modellingtest::AddSquaredBox(*mesh, kSide, 1, [](int, int, int) { return false; });
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        MMTransformMatrix m;
        // The mesh keeps its own coordinates from 0 to 10 mm and the placement alone moves it to
        // 20 ... 30 mm in X. An operation that forgot the placement would miss the features, which
        // are given in the scene.
        m.SetTranslation(MMPoint3d<double>(20 * kMm, 0, 0));
        part->SetTransformation(m);
        tooling->meshOperands.push_back(std::make_unique<MToolingStlData>());
        // The list owns the operand through a unique_ptr, so this pointer stays good when the list
        // grows.
        MToolingStlData* operand = tooling->meshOperands.back().get();
        operand->part = part;
        operand->SetName(L"Lower cavity");
        return operand;
    }
    // A plain box punch along Z around (x, y) in the scene, between the heights (mm).
    MHoleBox* AddBox(double x, double y, double width, double height, double bottom, double top)
    {
        auto box = std::make_unique<MHoleBox>();
        box->side = 3;
        box->position = {int32_t(x * kMm), int32_t(y * kMm), 0};
        // Width runs along X and height along Y, both centred on the position: AddBox(25, 5, 4, 3,
        // ...) covers 23 ... 27 mm by 3.5 ... 6.5 mm.
        box->width = int32_t(width * kMm), box->height = int32_t(height * kMm);
        box->bottom = int32_t(bottom * kMm), box->top = int32_t(top * kMm);
        box->SetName(L"Hole" + std::to_wstring(tooling->features.size() + 1));
        // Taken before the move below, which leaves box empty.
        MHoleBox* added = box.get();
        tooling->features.push_back(std::move(box));
        return added;
    }
    // Only notes the operation; the operand's mesh stays as it is until a run computes and stores
    // it. Kind 1 takes the feature's volume away and kind 2 adds it.
    MToolingOperation* Record(MToolingStlData* operand, MToolingFeature* feature, int16_t kind)
    {
        tooling->operations.push_back(std::make_unique<MToolingOperation>(operand, feature, kind));
        return tooling->operations.back().get();
    }

    // The order matters: db refers into the application, and the tooling, declared last, is
    // destroyed before the things above it.
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    OperationManager operations;
    std::unique_ptr<MToolingGlobal> tooling = std::make_unique<MToolingGlobal>();
};

TEST_F(FeatureOperationsTest, EachKindGivesAClosedMeshOfTheRightVolume)
{
    // The pocket reaches from 2 to 8 mm, so it is 6 mm deep and takes 72 mm³. The leading 4.0
    // keeps the product out of integer arithmetic.
    const double box = 4.0 * 3 * 6 * kMm * kMm * kMm;
    // A channel of radius 1 mm along X through the cube at its middle height.
    double step = 0;
    // The channel's section is a regular polygon with this many corners, not a circle, so its area
    // is n / 2 * r² * sin(2 pi / n). With 8 corners and a radius of 1 mm that is 2.83 mm² against
    // the circle's 3.14, a gap the volume check would notice.
    const int32_t ring = MHole::ComputeCircleSegments(kMm, 0.05 * kMm, 8, step);
    const double channel = 0.5 * ring * kMm * kMm * std::sin(2 * std::numbers::pi / ring) * kSide;
    const auto boxOf = [](double bottom, double top) {
        return [bottom, top](FeatureOperationsTest& t) -> MToolingFeature* { return t.AddBox(25, 5, 4, 3, bottom, top); };
    };
    const struct {
        const char* what;
        int16_t kind;
        // A function rather than a feature, because the loop makes a new tooling for each case and
        // the feature has to be built inside that one.
        std::function<MToolingFeature*(FeatureOperationsTest&)> feature;
        // Only what lies in the cube counts: the punch from -0.5 to 10.5 mm removes 10 mm of its
        // 11, and the boss from 7 to 13 mm adds the 3 mm above the top face, half of its volume.
        double volume;
    } cases[] = {
        {"a pocket inside takes its volume away", 1, boxOf(2, 8), kCube - box},
        {"a punch right through takes its section away", 1, boxOf(-0.5, 10.5), kCube - 4.0 * 3 * 10 * kMm * kMm * kMm},
        {"a boss half outside adds its outer half", 2, boxOf(7, 13), kCube + box / 2},
        {"a sweep's channel right through", 1,
         [](FeatureOperationsTest& t) -> MToolingFeature* {
             // The line starts 5 mm before the cube and ends 5 mm behind it, so the tube's ends
             // lie outside and the channel inside is exactly one side long.
             std::vector<ToolingPoint2> line{{15 * kMm, 5 * kMm}, {35 * kMm, 5 * kMm}};
             t.tooling->features.push_back(
                 std::make_unique<MToolingSweep>(3, line, 1.0 * kMm, 0.05 * kMm, 0, 0, 5 * kMm, 0, 0));
             return t.tooling->features.back().get();
         },
         kCube - channel},
    };
    for (const auto& c : cases) {
        tooling = std::make_unique<MToolingGlobal>();
        MToolingStlData* cavity = AddCavity();
        MToolingOperation* op = Record(cavity, c.feature(*this), c.kind);
        // Computing works on the pending operations and leaves the scene's mesh alone, as the 12
        // triangles below show; only the store exchanges it.
        FeatureOperationsRun run = ToolingDesign::ComputeFeatureOperations(ToolingDesign::PendingOperations(*tooling));
        ASSERT_EQ(run.failed, nullptr) << c.what << ": code " << run.code;
        ASSERT_EQ(run.results.size(), 1u) << c.what;
        EXPECT_EQ(cavity->part->GetStl()->CountTriangles(), 12u) << c.what << ": the scene waits for the store";
        ToolingDesign::StoreFeatureOperations(run);
        MStlBase& mesh = *cavity->part->GetStl();
        // The allowance is a millionth of the cube, 0.001 mm³, while the smallest change tried
        // here is tens of cubic millimetres.
        EXPECT_NEAR(CheckedVolume(mesh), c.volume, 1e-6 * kCube) << c.what;
        // Still in the part's own coordinates under its placement.
        EXPECT_EQ(mesh.GetBoundingBoxMinX(), 0) << c.what;
        // The store marks the operation as applied, and that takes it off the pending list;
        // without the mark the next run would cut again.
        EXPECT_EQ(op->valueA, 1) << c.what;
        EXPECT_TRUE(ToolingDesign::PendingOperations(*tooling).empty()) << c.what;
        // The data set is shared by all cases, so this cube has to go before the next one is put
        // in the same place.
        db.RemoveItem(cavity->part, false);
    }
}

TEST_F(FeatureOperationsTest, TheRefreshAppliesThePendingOperationsOnceAsOneStepThatUndoes)
{
    MToolingStlData* cavity = AddCavity();
    MHoleBox* first = AddBox(23, 5, 2, 2, -1, 11);
    // The punches cover 22 ... 24 mm and 26 ... 28 mm in X and do not touch, so their volumes
    // simply add up: 2 * (2 * 2 * 10) = 80 mm³.
    MHoleBox* second = AddBox(27, 5, 2, 2, -1, 11);
    MToolingOperation* a = Record(cavity, first, ToolingDesign::kOperationSubtracts);
    MToolingOperation* b = Record(cavity, second, ToolingDesign::kOperationSubtracts);
    const double rest = kCube - 2 * 2.0 * 2 * 10 * kMm * kMm * kMm;

    ASSERT_TRUE(ToolingDesign::ApplyFeatureOperations(*tooling));
    ASSERT_EQ(operations.GetUndoList().size(), 1u) << "both operations one step";
    std::wstring caption;
    operations.GetUndoList().back()->GetOperation()->GetName(caption);
    EXPECT_EQ(caption, L"Features applied");
    EXPECT_NEAR(CheckedVolume(*cavity->part->GetStl()), rest, 1e-6 * kCube);
    EXPECT_EQ(first->part, nullptr) << "a body built for the run only";
    EXPECT_FALSE(ToolingDesign::ApplyFeatureOperations(*tooling)) << "nothing left to apply";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);

    EXPECT_TRUE(operations.Undo());
    EXPECT_NEAR(modellingtest::Volume(*cavity->part->GetStl()), kCube, 1.0);
    // Undo must clear the marks along with restoring the mesh, or the operations would count as
    // applied to a cube that has no holes. The same pointers are read again after undo and redo,
    // so the step has to keep these objects alive.
    EXPECT_EQ(a->valueA, 0);
    EXPECT_EQ(b->valueA, 0);
    EXPECT_TRUE(operations.Redo());
    EXPECT_NEAR(modellingtest::Volume(*cavity->part->GetStl()), rest, 1e-6 * kCube);
    EXPECT_EQ(b->valueA, 1);
}

TEST_F(FeatureOperationsTest, ARefusalOrACancelChangesNothing)
{
    const struct {
        const char* what;
        // Built in each case's own tooling. The large punch covers 15 ... 35 mm in X and -5 ... 15
        // mm in Y and Z, so the whole cube lies inside it.
        std::function<MToolingFeature*(FeatureOperationsTest&)> feature;
        bool cancel;
        const wchar_t* says; // empty: nothing said
    } cases[] = {
        {"a sweep has no body yet",
         [](FeatureOperationsTest& t) {
             t.tooling->features.push_back(std::make_unique<MToolingSweep>());
             t.tooling->features.back()->SetName(L"Sweep1");
             return t.tooling->features.back().get();
         },
         false, L"The feature Sweep1 has no body"},
        {"a punch larger than the cavity leaves nothing",
         [](FeatureOperationsTest& t) { return t.AddBox(25, 5, 20, 20, -5, 15); }, false,
         L"leaves nothing of Lower cavity"},
        {"cancelled", [](FeatureOperationsTest& t) { return t.AddBox(25, 5, 2, 2, -1, 11); }, true, L""},
    };
    for (const auto& c : cases) {
        tooling = std::make_unique<MToolingGlobal>();
        MToolingStlData* cavity = AddCavity();
        MToolingOperation* op = Record(cavity, c.feature(*this), ToolingDesign::kOperationSubtracts);
        // Cleared before the run so that the count below holds this case's messages only.
        hvn::win::Prompter::ClearLog();
        // Prepares an OK for the message box a refusal brings up. The cancelled case leaves it
        // unused, which is why the script is cleared at the end of each round.
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        // The flag is set before the run starts and reset right after it, so that it cannot cancel
        // the following case.
        MProgress::SetAbortFlag(c.cancel);
        EXPECT_FALSE(ToolingDesign::ApplyFeatureOperations(*tooling)) << c.what;
        MProgress::ResetAbortFlag();
        // The history belongs to the fixture and not to the case, so being empty here also covers
        // the cases before.
        EXPECT_TRUE(operations.GetUndoList().empty()) << c.what;
        EXPECT_NEAR(modellingtest::Volume(*cavity->part->GetStl()), kCube, 1.0) << c.what;
        EXPECT_EQ(op->valueA, 0) << c.what;
        const auto& said = hvn::win::Prompter::Log();
        if (*c.says) {
            ASSERT_EQ(said.size(), 1u) << c.what;
            EXPECT_NE(said[0].text.find(c.says), std::wstring::npos) << c.what;
        } else {
            EXPECT_TRUE(said.empty()) << c.what;
        }
        hvn::win::Prompter::ClearScript();
        db.RemoveItem(cavity->part, false);
    }
}

} // namespace

// A punch placed in the editor along X, Y or Z: its body runs along that axis between the
// depths given, and subtracting it cuts the part right there.
TEST_F(FeatureOperationsTest, APunchAlongEachAxisCutsThroughThePartThere)
{
    using namespace ToolingEditor2D;
    // The cube's middle, and the depths half a millimetre beyond its faces along each axis.
    const std::array<double, 3> middle{25, 5, 5};
    using Across = std::array<double, 2>; // mm along the first and second in-plane axes
    const struct {
        const char* what;
        // The depths are left out here because they depend on the axis; the loop fills them in.
        PunchValues values;
        double removed; // mm³ of the cube, 0: not checked
        // The box reaches 2 and 1.5 mm from its axis, so (1.8, 1.35) is close to its corner. For
        // the cone (0.5, 0.5) is 0.71 mm out, within its smallest radius of 1.
        Across inside; // a point inside the punch wherever along it
        // For the box 2.4 and 1.8 mm lie past the half sizes 2 and 1.5. The cone grows over 11 mm
        // to at most 1 + 11 * tan 5° = 1.96 mm, so 2.4 is outside along its whole length.
        Across beside[2]; // points just beyond its sides
    } shapes[] = {
        {"box 4 mm wide, 3 high", {.shape = BoxHole, .sizeX = 4, .sizeY = 3}, 4.0 * 3 * 10, {1.8, 1.35},
         {{2.4, 0}, {0, 1.8}}},
        {"cone of radius 1 mm widening by 5 degrees", {.shape = ConeHole, .radius = 1, .tolerance = 0.05, .coneAngle = 5},
         0, {0.5, 0.5}, {{2.4, 0}, {0, 2.4}}},
    };
    for (int axis : {1, 2, 3})
        for (const auto& shape : shapes) {
            const std::string what = std::string(shape.what) + " along axis " + std::to_string(axis);
            const size_t punch = size_t(axis - 1);
            // The two axes across the punch in rising order: Y and Z for axis 1, X and Z for axis
            // 2, X and Y for axis 3.
            const size_t first = axis == 1 ? 1 : 0, second = axis == 3 ? 1 : 2;
            PunchValues values = shape.values;
            // The start is the higher end: along X the punch runs from 30.5 down to 19.5 mm, along
            // Y and Z from 10.5 down to -0.5.
            values.depthStart = middle[punch] + 5.5, values.depthEnd = middle[punch] - 5.5;
            ASSERT_EQ(ValidatePunch(values, kMm), 0u) << what;
            HoleTemplates templates;
            // Puts the values into the working template of their shape, from which the hole is
            // made below.
            ASSERT_TRUE(ApplyPunch(values, templates, kMm)) << what;
            tooling = std::make_unique<MToolingGlobal>();
            MToolingStlData* cavity = AddCavity();
            MHole* hole = AddEditorHole(*tooling, *templates.working[size_t(values.shape)], CorvanCore::ViewPoint(),
                                        {int32_t(middle[0] * kMm), int32_t(middle[1] * kMm), int32_t(middle[2] * kMm)},
                                        axis, false);
            hole->BuildPart(nullptr);
            ASSERT_NE(hole->part, nullptr) << what;
            // A copy in scene coordinates, so its bounds can be compared directly with the depths,
            // which are scene positions too.
            const std::unique_ptr<MStlBase> body = CorvanCore::WorldCopyOfPart(*hole->part);
            EXPECT_EQ(modellingtest::BadEdges(*body), 0) << what << ": closed";
            // The volume is signed by the triangles' orientation, so a closed body turned inside
            // out would come out negative.
            EXPECT_GT(modellingtest::Volume(*body), 0) << what << ": outward";
            const double low[3] = {body->GetBoundingBoxMinX(), body->GetBoundingBoxMinY(), body->GetBoundingBoxMinZ()};
            const double high[3] = {body->GetBoundingBoxMaxX(), body->GetBoundingBoxMaxY(), body->GetBoundingBoxMaxZ()};
            EXPECT_EQ(low[punch], values.depthEnd * kMm) << what;
            EXPECT_EQ(high[punch], values.depthStart * kMm) << what;

            Record(cavity, hole, ToolingDesign::kOperationSubtracts);
            FeatureOperationsRun run = ToolingDesign::ComputeFeatureOperations(ToolingDesign::PendingOperations(*tooling));
            ASSERT_EQ(run.failed, nullptr) << what << ": code " << run.code;
            ToolingDesign::StoreFeatureOperations(run);
            const double volume = CheckedVolume(*cavity->part->GetStl());
            if (shape.removed)
                EXPECT_NEAR(volume, kCube - shape.removed * kMm * kMm * kMm, 1e-6 * kCube) << what;
            EXPECT_LT(volume, kCube) << what;
            // Empty along the axis inside the punch, solid just beyond its sides.
            const std::unique_ptr<MStlBase> cut = CorvanCore::WorldCopyOfPart(*cavity->part);
            // Offsets are added to the middle in millimetres and turned into units at the end. For
            // axis 2, at(4, {1.8, 1.35}) is the point (26.8, 9, 6.35) mm.
            const auto at = [&](double along, const Across& across) {
                std::array<double, 3> p = middle;
                p[punch] += along, p[first] += across[0], p[second] += across[1];
                for (double& c : p)
                    c *= kMm;
                return p;
            };
            // Both outer positions stay 1 mm inside the cube's faces, so a winding number of 0
            // there means the punch has emptied the place, not that the point lies outside the
            // cube.
            for (double along : {-4.0, 0.0, 4.0}) {
                EXPECT_NEAR(WindingNumber(*cut, at(along, shape.inside)), 0, 1e-6) << what << " at " << along;
                for (const Across& beside : shape.beside)
                    EXPECT_NEAR(WindingNumber(*cut, at(along, beside)), 1, 1e-6) << what << " at " << along;
            }
            db.RemoveItem(cavity->part, false);
        }
}
