// The texture modes over a square facing the viewer: the align mode tracks and draws the edge
// under the pointer while it moves, forgets it off the part, and a click sends the edge
// under it; the marking mode's right click sends the texture under it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../ui/mouse/tests/MouseTestSupport.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/scene/core/Application.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "tools/advanced/textures/TextureDialogValues.h"
#include "tools/advanced/textures/TextureModes.h"

namespace {

using Textures::AlignLinePicked;
using Textures::MMouseAlignWireframe;

struct LineRecorder : MListener {
    LineRecorder() { SetEnabled(true); }
    void OnNotify(INotification* n) override
    {
        if (auto* picked = dynamic_cast<AlignLinePicked*>(n))
            lines.push_back(*picked);
    }
    std::vector<AlignLinePicked> lines;
};

class TextureModesTest : public ::testing::Test {
protected:
    TextureModesTest()
    {
        Textures::RegisterTextureModes(true);
        view.AddPart(50);
        mouse = std::make_unique<MMouseManager>();
        mode = dynamic_cast<MMouseAlignWireframe*>(mouse->GetOrCreateMode(&view, MMouseAlignWireframe::kModeIndex));
        mouse->ActivateMode(MMouseAlignWireframe::kModeIndex);
        if (mode)
            mode->AddListener(&recorder);
    }
    ~TextureModesTest() override
    {
        if (mode)
            mode->RemoveListener(&recorder);
        mouse.reset();
        Textures::RegisterTextureModes(false);
    }
    bool Drawn() const { return (mode->GetModeState() & MMousePick::DRAW_LINE) != 0; }

    CPreferencesRP preferences;
    CorvanCore::Application application;
    mousetest::DatabaseView view{*application.GetDatabase()};
    std::unique_ptr<MMouseManager> mouse;
    MMouseAlignWireframe* mode = nullptr;
    LineRecorder recorder;
};

// (150, 197) lies 3 pixels inside the square's lower edge, (290, 10) off the square.
constexpr POINT kNearLowerEdge{150, 197}, kOff{290, 10};

TEST_F(TextureModesTest, TheEdgeUnderThePointerIsTrackedAndAClickSendsIt)
{
    ASSERT_NE(mode, nullptr);
    const int redraws = view.redraws;
    mouse->OnMouseMove(0, kNearLowerEdge);
    EXPECT_TRUE(mode->HasLine());
    EXPECT_TRUE(Drawn());
    EXPECT_GT(view.redraws, redraws) << "the tracked edge is drawn at once";
    EXPECT_TRUE(recorder.lines.empty()) << "moving sends nothing";

    mouse->OnMouseMove(0, kOff);
    EXPECT_FALSE(mode->HasLine());
    EXPECT_FALSE(Drawn());

    mouse->OnLButtonDown(MK_LBUTTON, kOff);
    mouse->OnLButtonUp(0, kOff);
    EXPECT_TRUE(recorder.lines.empty()) << "no edge, nothing sent";

    mouse->OnLButtonDown(MK_LBUTTON, kNearLowerEdge);
    mouse->OnLButtonUp(0, kNearLowerEdge);
    ASSERT_EQ(recorder.lines.size(), 1u);
    const AlignLinePicked& picked = recorder.lines.front();
    EXPECT_EQ(picked.code, 0);
    EXPECT_EQ(picked.line.A.y, picked.line.B.y) << "the lower edge runs along X";
    const double a[3] = {picked.line.A.x, picked.line.A.y, picked.line.A.z};
    const double b[3] = {picked.line.B.x, picked.line.B.y, picked.line.B.z};
    EXPECT_FLOAT_EQ(Textures::RotationFromEdge(a, b), 0.0f);

    mode->ForgetLine();
    EXPECT_FALSE(Drawn());
}

} // namespace

namespace {

struct MarkRecorder : MListener {
    MarkRecorder() { SetEnabled(true); }
    void OnNotify(INotification* n) override
    {
        if (auto* marked = dynamic_cast<Textures::TextureMarked*>(n))
            kinds.push_back({marked->GetKind(), marked->GetTexture()});
    }
    std::vector<std::pair<int, MStlTexture*>> kinds;
};

// The marking mode over the square: a right click on its texture sends it with flag 0 for
// the page to open, whether or not the part is selected; off the part nothing is sent.
TEST_F(TextureModesTest, ARightClickInTheMarkingModeSendsTheTextureUnderIt)
{
    CorvanCore::Part* square = view.Items<CorvanCore::Part>().front();
    MStlTexture* texture = square->GetStl()->GetTextureFactory().CreateTexture();
    const float uv[6] = {0, 1, 0, 0, 0, 1};
    square->GetStl()->ForEachTriangle([&](MStlTriangle* t) { texture->AddTriangle(t, uv, true); });
    Textures::TextureEditController controller;
    MarkRecorder recorder;
    controller.GetNotifier().AddListener(&recorder);
    auto* marking = dynamic_cast<Textures::MMouseMarkTexture*>(mouse->GetOrCreateMode(&view, 49));
    ASSERT_NE(marking, nullptr);
    mouse->ActivateMode(49);
    square->SetSelected(false);
    for (POINT at : {POINT{150, 150}, kOff}) {
        mouse->OnRButtonDown(MK_RBUTTON, at);
        mouse->OnRButtonUp(0, at);
    }
    controller.GetNotifier().RemoveListener(&recorder);
    ASSERT_EQ(recorder.kinds.size(), 1u);
    EXPECT_EQ(recorder.kinds[0].first, 0);
    EXPECT_EQ(recorder.kinds[0].second, texture);
}

// Each mode shows its own cursor over the view, from the language library.
TEST(TextureModeCursors, EachModeShowsItsOwnCursorFromTheLanguageLibrary)
{
    const mousetest::EnglishResources english;
    ASSERT_NE(english.Module(), nullptr);
    CPreferencesRP preferences;
    CorvanCore::Application application;
    mousetest::DatabaseView view{*application.GetDatabase()};
    Textures::MMouseMarkTexture mark(&view);
    MMouseAlignWireframe align(&view);
    EXPECT_TRUE(english.ShowsCursor(mark, Textures::MMouseMarkTexture::kCommand));
    EXPECT_TRUE(english.ShowsCursor(align, MMouseAlignWireframe::kCommand));
}

} // namespace
