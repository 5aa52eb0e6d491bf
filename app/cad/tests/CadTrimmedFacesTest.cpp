// Faces with trimming loops given as UV curves, through the whole triangulation road:
// sampling, the correction chain, the field's trimming and the written triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/face/MCADFace.h"
#include "cad/tests/CadLoopTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"

namespace {

using Trace = std::vector<int32_t>;

class CadTrimmedFaces : public ::testing::Test {
protected:
    CadTrimmedFaces()
    {
        parameters.SetOutputSurface(output);
        parameters.SetMethod(1);
        // Unit-sized surfaces: tolerances of their size.
        parameters.SetChordLength(0.02);
        parameters.GetSegmentation().SetDistance3D(0.01);
        parameters.GetSegmentation().SetMaxLength(0.2);
    }

    AHandle<MCADFace> FaceOn(MCADSurface* surface)
    {
        surfaces.push_back(AHandle<MCADSurface>(surface));
        return cadtest::NewCadFaceOn(surface);
    }
    // A closed polygon of UV line fins.
    static void AddLineLoop(MCADFace& face, const std::vector<MCADUV>& corners)
    {
        MCADLoop* loop = face.CreateLoop();
        for (size_t i = 0; i < corners.size(); ++i) {
            AHandle<MCAD2DVLine> line(CreateLine2D(L""));
            SetLineThroughPoints(corners[i], corners[(i + 1) % corners.size()], *line);
            auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
            loop->AddFin(fin);
            fin->SetCurve2D(line.Get(), true);
        }
    }
    static std::vector<MCADUV> Circle(MCADUV centre, double r, int n, bool clockwise)
    {
        std::vector<MCADUV> points;
        for (int i = 0; i < n; ++i) {
            const double a = (clockwise ? -1.0 : 1.0) * 2.0 * cadtest::kPi * i / n;
            points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        }
        return points;
    }
    // The points the loops' fins still hold; none once a triangulation has ended.
    static size_t SampledPoints(const MCADLoopList& loops)
    {
        size_t n = 0;
        for (const AHandle<MCADLoop>& loop : loops)
            if (loop)
                for (const AHandle<MCADFin>& fin : loop->Fins())
                    n += fin ? fin->Points().size() : 0;
        return n;
    }
    MStlBase mesh;
    MStlSurface* output = mesh.GetSurfaceList().AddSurface();
    MCADTriangulationParameters parameters;
    MCADTriangulationResult result;
    std::vector<AHandle<MCADSurface>> surfaces;
};

TEST_F(CadTrimmedFaces, PlaneWithARoundHole)
{
    AHandle<MCADFace> face = FaceOn(new cadtest::PlaneSurface());
    AddLineLoop(*face, {{1, 1}, {9, 1}, {9, 4}, {1, 4}});
    AddLineLoop(*face, Circle({5, 2.5}, 1.0, 24, true));
    ASSERT_TRUE(face->HasLoops());
    EXPECT_EQ(face->Triangulate(result, parameters), 1);
    EXPECT_EQ(result.GetCodes(), (Trace{0, 23, 9, 10, 14, 13, 2, 3, 27, 26, 22, 22}));
    EXPECT_EQ(result.GetOutcome(), MCADTriangulationResult::OutcomeTrimmed);
}

TEST_F(CadTrimmedFaces, FacesOnPeriodicPolarAndDoublyPeriodicSurfacesComeOutTrimmed)
{
    const double pi = cadtest::kPi;
    struct Case {
        const char* name;
        MCADSurface* surface;
        std::vector<MCADUV> loop;
    };
    const Case cases[] = {
        // Past the seam, and the same patch given across it.
        {"cylinder past the seam", new cadtest::CylinderSurface(), {{5.5, 0.5}, {6.8, 0.5}, {6.8, 2.5}, {5.5, 2.5}}},
        {"cylinder across the seam", new cadtest::CylinderSurface(), {{5.5, 0.5}, {0.5, 0.5}, {0.5, 2.5}, {5.5, 2.5}}},
        // A side along the apex, and a corner on it.
        {"cone along its apex", new cadtest::ConeSurface(), {{1, 0}, {2, 0}, {2, 1.5}, {1, 1.5}}},
        {"cone through its apex", new cadtest::ConeSurface(), {{1.5, 0}, {2, 1.5}, {1, 1.5}}},
        // Bounded by a circle of latitude, both sides of the seam and the pole.
        {"sphere cap", new cadtest::SphereSurface(), {{0, 1.0}, {2 * pi, 1.0}, {2 * pi, pi / 2}, {0, pi / 2}}},
        {"torus past both seams", new cadtest::TorusSurface(), {{6, 6}, {6.6, 6}, {6.6, 6.6}, {6, 6.6}}},
        {"torus inside", new cadtest::TorusSurface(), {{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AHandle<MCADFace> face = FaceOn(c.surface);
        AddLineLoop(*face, c.loop);
        MCADTriangulationResult run;
        EXPECT_EQ(face->Triangulate(run, parameters), 1);
        EXPECT_EQ(run.GetCodes(), (Trace{0, 23, 9, 10, 14, 13, 2, 3, 27, 26, 22, 22}));
        EXPECT_EQ(run.GetOutcome(), MCADTriangulationResult::OutcomeTrimmed);
        EXPECT_GT(run.GetTriangleCount(), 0);
    }
}

TEST_F(CadTrimmedFaces, LoopsTheChainCannotCleanGoThroughTheAdvancedCorrectionOrFallBack)
{
    struct Case {
        const char* name;
        std::vector<std::vector<MCADUV>> loops;
        bool advanced;
        int status;
        Trace trace;
        MCADTriangulationResult::Outcome outcome;
    };
    const Case cases[] = {
        // A hole crossing the outer loop: united with it through the loop polyline.
        {"crossing hole", {{{1, 1}, {9, 1}, {9, 4}, {1, 4}}, {{8, 2}, {9.5, 2}, {9.5, 3}, {8, 3}}}, true, 1,
         Trace{0, 23, 9, 10, 14, 15, 18, 17, 21, 2, 3, 27, 26, 22, 22},
         MCADTriangulationResult::OutcomeTrimmedAfterLargeCorrection},
        {"crossing hole, no advanced correction", {{{1, 1}, {9, 1}, {9, 4}, {1, 4}}, {{8, 2}, {9.5, 2}, {9.5, 3}, {8, 3}}},
         false, 0, Trace{0, 23, 9, 10, 14, 15, 31, 30, 24}, MCADTriangulationResult::OutcomeLoopBounds},
        // A figure eight crossing at one of its own points: split into its two lobes.
        {"figure eight", {{{1, 1}, {9, 4}, {9, 1}, {1, 4}}}, true, 1,
         Trace{0, 23, 9, 10, 14, 15, 18, 17, 2, 3, 27, 26, 22, 22}, MCADTriangulationResult::OutcomeTrimmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AHandle<MCADFace> face = FaceOn(new cadtest::PlaneSurface());
        for (const auto& loop : c.loops)
            AddLineLoop(*face, loop);
        parameters.SetAdvancedCorrection(c.advanced);
        MCADTriangulationResult run;
        EXPECT_EQ(face->Triangulate(run, parameters), c.status);
        EXPECT_EQ(run.GetCodes(), c.trace);
        EXPECT_EQ(run.GetOutcome(), c.outcome);
        EXPECT_GT(run.GetTriangleCount(), 0);
        // The rebuilt working loops are not the face's own, and are cleared as well.
        EXPECT_EQ(SampledPoints(face->GetLoops()), 0u);
        EXPECT_EQ(SampledPoints(face->GetWorkLoops()), 0u);
    }
}

TEST_F(CadTrimmedFaces, AnUntrimmedFaceStoresItsLoopsAsNamedCurves)
{
    AHandle<MCADFace> face = FaceOn(new cadtest::PlaneSurface());
    AddLineLoop(*face, {{1, 1}, {9, 1}, {9, 4}, {1, 4}});
    AddLineLoop(*face, Circle({5, 2.5}, 1.0, 12, true));
    output->SetName(L"plate");
    parameters.SetMethod(3);
    parameters.SetStoreTrimmingCurves(true);
    ASSERT_EQ(face->Triangulate(result, parameters), 1);
    EXPECT_EQ(result.GetOutcome(), MCADTriangulationResult::OutcomeUntrimmed);
    MStlFeature* curves = mesh.GetCurveList();
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->Curves().Count(), 2u);
    EXPECT_EQ(std::wstring(curves->Curves().Get(0)->GetName()), L"plate.trimming0");
    EXPECT_EQ(std::wstring(curves->Curves().Get(1)->GetName()), L"plate.trimming1");
}

TEST_F(CadTrimmedFaces, TheAdvancedCorrectionTellsALargeChange)
{
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 3);
    {
        testlog::Capture log("Log");
        parameters.SetLogEnabled(true);
        parameters.SetLogPlugIn(&plugIn);
        AHandle<MCADFace> face = FaceOn(new cadtest::PlaneSurface());
        AddLineLoop(*face, {{1, 1}, {9, 1}, {9, 4}, {1, 4}});
        AddLineLoop(*face, {{8, 2}, {9.5, 2}, {9.5, 3}, {8, 3}});
        ASSERT_EQ(face->Triangulate(result, parameters), 1);
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            lines.push_back(e.message);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Large correction (intersection removal)"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Advanced correction was successful"), lines.end());
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

} // namespace
