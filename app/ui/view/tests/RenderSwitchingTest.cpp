// The view's back-end switching: a preferred Direct3D that is missing runs on OpenGL, and a
// back-end that cannot start ends on software, which the preference then names; the same
// type without force changes nothing and with force rebuilds; a change of back-end makes
// the items drop their render data except between the two software types; transparency
// moves an OpenGL view to software and back, or is turned off when declined; the retry
// message asks between the two OpenGL kinds; a display change rebuilds the back-end and
// tells the document; the Direct3D types take the vertex-buffer preference as option bit 4.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/gl/Wgl.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/TextureSoft.h"
#include "ui/view/CorvanView.h"

namespace {

using hvn::win::Prompter;

// Mesa's software rasteriser, before the first EGL call of the process.
const bool kSoftwareGl = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

struct CachedItem : CorvanCore::IDataItem {
    int discards = 0;
    std::wstring GetDescription() const override { return L"cached"; }
    void DiscardRenderingData() override { ++discards; }
};

// The shut-downs of the software stubs the tests start with.
int g_shutdowns = 0;
struct CountingStub : IVRenderFactoryStubSoftware {
    void Shutdown() override
    {
        ++g_shutdowns;
        IVRenderFactoryStubSoftware::Shutdown();
    }
};

class CodeListener : public MListener {
public:
    explicit CodeListener(MNotifier& notifier)
    {
        SetEnabled(true);
        notifier.AddListener(this);
    }
    void OnNotify(INotification* n) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            heard.push_back(std::to_wstring(coded->GetCode()));
        else if (dynamic_cast<TransparencyModeChanged*>(n))
            heard.push_back(L"transparency");
    }
    std::vector<std::wstring> heard;
};

class RenderSwitching : public ::testing::Test {
protected:
    testsupport::ResourceModule resources;
    viewtest::ViewRig rig;
    CCorvanDoc document;
    CodeListener listener{document};
    CachedItem* item = new CachedItem;

    void SetUp() override
    {
        static const std::wstring ask = L"Change the OpenGL kind?";
        static const hvn::win::StringTableEntry table[] = {{14, ask.c_str(), UINT(ask.size())}};
        hvn::win::RegisterStringTable(resources.Handle(), table, 1);
        hvn::win::SetWglDriverOptions({});
        hvn::win::FailNextGlContexts(0);
        SetRenderOption(false, 0xFFFFFFFFu);
        Prompter::ClearLog();
        Prompter::ClearScript();
        g_shutdowns = 0;
        document.AddView(rig.view);
        document.MNotifier::SetEnabled(true);
        Prefer(kRenderSoftware);
        CorvanCore::Database* database = rig.app.GetDatabase();
        database->MoveItemToDataSet(database->GetMainDataSet(), item, false);
    }
    void TearDown() override
    {
        document.RemoveView(rig.view);
        Prompter::ClearScript();
        CCorvanView::Hooks() = CorvanViewHooks{};
    }
    // The document makes the program's preference root where none exists: whichever
    // preferences are registered are the view's.
    static CorvanCore::IPreferences& Preferences() { return *CorvanCore::IPreferences::GetInstance(); }
    static int Preferred() { return Preferences().Get<int32_t>(L"Visualisation/Renderer", L"type", 0); }
    static void Prefer(int type) { Preferences().SetValue(L"Visualisation/Renderer", L"type", int32_t(type)); }
    bool Composed() { return rig.view->GetComposer() != nullptr && rig.view->GetDisplaySurface() != nullptr; }
};

TEST_F(RenderSwitching, AMissingDirect3DGoesToOpenGLAndWhatCannotStartEndsOnSoftware)
{
    struct Case {
        int preferred;
        bool failGl;
        int runs;
    };
    // Direct3D has no device here; OpenGL is made to fail where asked.
    const Case cases[] = {{kRenderDirect3D9Hardware, false, kRenderOpenGLBufferObjects},
                          {kRenderDirect3D7Hardware, false, kRenderOpenGLBufferObjects},
                          {kRenderDirect3D9Hardware, true, kRenderSoftware},
                          {kRenderDirect3D7Hardware, true, kRenderSoftware},
                          {kRenderOpenGLBufferObjects, true, kRenderSoftware}};
    for (const Case c : cases) {
        rig.view->SwitchRenderBackEnd(kRenderSoftware, false);
        if (c.failGl)
            hvn::win::FailNextGlContexts(8);
        // Software runs (another window may have started it): the items' data made on it
        // goes once as the view leaves it for its own preference.
        const int discards = item->discards;
        Prefer(c.preferred);
        rig.view->UpdateRenderSurface();
        hvn::win::FailNextGlContexts(0);
        EXPECT_EQ(item->discards, discards + 1) << c.preferred << ' ' << c.failGl;
        EXPECT_EQ(GetRenderBackEndType(), c.runs) << c.preferred << ' ' << c.failGl;
        EXPECT_EQ(Preferred(), c.runs) << c.preferred << ' ' << c.failGl;
        EXPECT_TRUE(Composed()) << c.preferred << ' ' << c.failGl;
    }
    // A software choice stays software.
    Prefer(kRenderSoftware);
    rig.view->UpdateRenderSurface();
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_EQ(Preferred(), kRenderSoftware);
}

TEST_F(RenderSwitching, TheSameTypeChangesNothingUnlessForced)
{
    SetCurrentRenderFactoryStub(nullptr);
    auto stub = std::make_unique<CountingStub>();
    ASSERT_TRUE(stub->Init(kRenderSoftware));
    SetCurrentRenderFactoryStub(std::move(stub));
    rig.view->UpdateRenderSurface();
    const IVDisplaySurface* surface = rig.view->GetDisplaySurface();

    EXPECT_EQ(rig.view->SwitchRenderBackEnd(kRenderSoftware, false), kRenderSoftware);
    EXPECT_EQ(g_shutdowns, 0);
    EXPECT_EQ(rig.view->GetDisplaySurface(), surface);
    EXPECT_EQ(item->discards, 0);
    EXPECT_TRUE(listener.heard.empty());

    EXPECT_EQ(rig.view->SwitchRenderBackEnd(kRenderSoftware, true), kRenderSoftware);
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(dynamic_cast<CountingStub*>(GetCurrentRenderFactoryStub()), nullptr); // a new stub
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_TRUE(Composed());
    EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"30"}));
}

TEST_F(RenderSwitching, ItemsDropTheirRenderDataOncePerChangeButNotBetweenTheSoftwareTypes)
{
    struct Step {
        int type;
        int discards;
    };
    const Step steps[] = {{kRenderOpenGLBufferObjects, 1}, {kRenderSoftware, 2}, {kRenderOpenGLBufferObjects, 3},
                          {kRenderSoftware, 4},            {kRenderSoftwareDirectDraw, 4}, {kRenderSoftware, 4}};
    for (const Step s : steps) {
        rig.view->SwitchRenderBackEnd(s.type, false);
        EXPECT_EQ(GetRenderBackEndType(), s.type == kRenderSoftwareDirectDraw ? kRenderSoftware : s.type) << s.type;
        EXPECT_EQ(item->discards, s.discards) << s.type;
        EXPECT_TRUE(Composed()) << s.type;
    }
}

TEST_F(RenderSwitching, TransparencyUnderOpenGLMovesToSoftwareAndBackOrIsTurnedOff)
{
    // Only parts are made see-through.
    CorvanCore::Part* part = viewtest::AddTrianglePart(*rig.app.GetDatabase(), rig.app.GetDatabase()->GetActiveDataSet());
    rig.view->SwitchRenderBackEnd(kRenderOpenGLBufferObjects, false);
    ASSERT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
    listener.heard.clear();

    Prompter::Script({IDNO});
    rig.view->SetTransparencyMode(true);
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
    EXPECT_FALSE(rig.view->GetTransparencyMode());
    EXPECT_TRUE(listener.heard.empty());

    Prompter::Script({IDYES});
    rig.view->SetTransparencyMode(true);
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_TRUE(rig.view->GetTransparencyMode());
    EXPECT_EQ(CCorvanView::GetTypeBeforeTransparency(), kRenderOpenGLBufferObjects);
    auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(rig.view->GetDisplaySurface());
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetKind(), kSurfaceKindSoftSeeThrough);
    EXPECT_TRUE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());

    rig.view->SetTransparencyMode(false);
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
    EXPECT_EQ(CCorvanView::GetTypeBeforeTransparency(), kRenderSoftware);
    EXPECT_FALSE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());
    EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"30", L"transparency", L"30", L"transparency"}));
    EXPECT_EQ(Prompter::Log().size(), 2u);
}

TEST_F(RenderSwitching, TheRetryAsksBeforeChangingBetweenTheOpenGLKinds)
{
    struct Case {
        int answer;
        int runs;
    };
    for (const Case c : {Case{IDNO, kRenderOpenGLVertexArrays}, Case{IDYES, kRenderOpenGLGeneric}}) {
        rig.view->SwitchRenderBackEnd(kRenderOpenGLVertexArrays, false);
        Prefer(kRenderOpenGLGeneric);
        Prompter::ClearLog();
        Prompter::Script({c.answer});
        SendMessageW(rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, 0, 0);
        EXPECT_EQ(GetRenderBackEndType(), c.runs) << c.answer;
        ASSERT_EQ(Prompter::Log().size(), 1u);
        EXPECT_EQ(Prompter::Log()[0].text, L"Change the OpenGL kind?");
    }
    // Any other pair is not asked about.
    Prefer(kRenderSoftware);
    Prompter::ClearLog();
    SendMessageW(rig.view->m_hWnd, WM_VIEW_RENDER_RETRY, 1, 0);
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(RenderSwitching, ADisplayChangeRebuildsTheBackEndAndTellsTheDocument)
{
    int told = 0;
    CCorvanView::Hooks().backEndChanged = [&told](int type) { told = type; };
    SetCurrentRenderFactoryStub(nullptr);
    auto stub = std::make_unique<CountingStub>();
    ASSERT_TRUE(stub->Init(kRenderSoftware));
    SetCurrentRenderFactoryStub(std::move(stub));
    rig.view->UpdateRenderSurface();
    EXPECT_EQ(SendMessageW(rig.view->m_hWnd, WM_DISPLAYCHANGE, 32, 0), 0);
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_TRUE(Composed());
    EXPECT_EQ(item->discards, 1);
    EXPECT_EQ(told, kRenderSoftware);
    EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"30"}));
}

// The render data the items cached belong to the back-end of the view that goes.
TEST(ViewLifetime, AViewThatGoesMakesTheItemsDropTheirRenderData)
{
    CorvanCore::Application app;
    auto* item = new CachedItem;
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), item, false);
    delete new CCorvanView;
    EXPECT_EQ(item->discards, 1);
}

TEST_F(RenderSwitching, TheDirect3DTypesTakeTheVertexBufferPreferenceAsOptionBit4)
{
    struct Case {
        int type;
        bool buffers;
        bool bit;
    };
    const Case cases[] = {{kRenderDirect3D9Hardware, false, true},
                          {kRenderDirect3D7Hardware, true, false},
                          {kRenderDirect3D7Hardware, false, true},
                          {kRenderOpenGLBufferObjects, true, true}}; // not Direct3D: the bit stays
    for (const Case& c : cases) {
        Preferences().SetValue(L"Visualisation/Renderer", L"direct3d_use_vertex_buffers", c.buffers);
        rig.view->SwitchRenderBackEnd(c.type, false);
        EXPECT_EQ((GetRenderOptions() & 4u) != 0, c.bit) << c.type;
    }
}

} // namespace
