// The texture displacement and the label lettering that the program puts behind the project
// model's slots at start-up: once the hooks are in, a part whose assembly carries a surface
// texture or a label slices differently from its bare mesh.
#include <gtest/gtest.h>

#include <functional>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/SliceableStl.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"
#include "platform/mfc/CWinApp.h"
#include "shell/ApplicationHooks.h"
#include "slicing/layers/M2DSlice.h"

using namespace HvnAM;

namespace {

constexpr int32_t kMm = 10000;

// A 10 mm cube whose +x face carries a texture, (u, v) following (y, z).
struct TexturedCube {
    MStlBase mesh;
    MStlTexture* texture;
    AssemblyComponent* main;
    // `periods`: (u, v) in image periods of 10 mm, as the displacement reads them;
    // otherwise in internal units over an image of 10 mm, as the lettering reads them.
    explicit TexturedCube(bool periods)
    {
        fixtures::AddCube(mesh, 10 * kMm);
        texture = mesh.GetTextureFactory().CreateTexture();
        texture->m_bitmapSize[0] = texture->m_bitmapSize[1] = 10 * kMm;
        const float scale = periods ? 1.0f / (10 * kMm) : 1.0f;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (t->normal[0] < 0.5f)
                return;
            float uv[6];
            for (int i = 0; i < 3; ++i) {
                uv[i] = float(t->points[i]->y) * scale;
                uv[i + 3] = float(t->points[i]->z) * scale;
            }
            texture->AddTriangle(t, uv, periods);
        });
        main = GetAssemblyInfo(&mesh, true)->GetMainComponent();
    }
};

// The slice's contour area in mm² at height z (mm), through the slice viewer's part item.
double SlicedArea(MStlBase& mesh, double z)
{
    SliceableStl item(nullptr, &mesh);
    M2DSlice slice;
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.layerZRange = M2DSliceZRange(int32_t(z * kMm), kMm / 10, 1, 1);
    EXPECT_TRUE(item.Slice(context));
    double area = 0;
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next)
        area += c->GetArea();
    return area / (double(kMm) * kMm);
}

} // namespace

TEST(PreprocessingOperators, TexturedAndLabelledPartsSliceDifferentlyAfterStartUp)
{
    CWinApp app(L"PreprocessingOperators");
    bool startingUp = false;
    struct Case {
        const char* name;
        bool periods;
        std::function<void(TexturedCube&)> dress;
        double z;
        // The area the layer gains, mm².
        double gainLow, gainHigh;
    };
    const Case cases[] = {
        // A checker of black and white pixels: half a millimetre out at the face's mid height,
        // tapering to nothing at its rim.
        {"displaced texture", true,
         [](TexturedCube& c) {
             MStlTextureImage& image = c.texture->GetImage();
             image.Resize(2, 2);
             image.pixels = {0u, 0xFFFFFFu, 0xFFFFFFu, 0u};
             SurfaceTexture* t = c.main->surfaceTextures.Add(c.texture);
             t->parameters->dispBlack = 0;
             t->parameters->dispWhite = kMm;
             t->parameters->maxError = kMm / 5;
         },
         5.0, 3.0, 5.0},
        // An 8 mm "H" standing 1 mm out of the face: the layer crosses both of its legs.
        {"raised label", false,
         [](TexturedCube& c) {
             LabelParameters& p = c.main->labels.AddLabel(c.texture)->GetParameters();
             p.templateText = L"H";
             p.height = 8 * kMm;
             p.autoShrink = p.autoExpand = false;
             p.mode3D = LabelMode3D::Raised;
             p.z1 = kMm;
             p.z2 = 0;
         },
         3.0, 1.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturedCube cube(c.periods);
        c.dress(cube);
        const double bare = SlicedArea(cube.mesh, c.z);
        EXPECT_NEAR(bare, 100, 1e-6) << "without the operators the part slices as its mesh";
        Corvan::InstallApplicationHooks(&startingUp);
        EXPECT_TRUE(HasTextureDisplacementRunner());
        EXPECT_TRUE(MStlTextureOperatorCreateLabelStl::HasRunner());
        const double dressed = SlicedArea(cube.mesh, c.z);
        Corvan::RemoveApplicationHooks();
        EXPECT_GT(dressed - bare, c.gainLow);
        EXPECT_LT(dressed - bare, c.gainHigh);
    }
    EXPECT_FALSE(HasTextureDisplacementRunner());
    EXPECT_FALSE(MStlTextureOperatorCreateLabelStl::HasRunner());
}
