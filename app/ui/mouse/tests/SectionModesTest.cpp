// The section-definition mode (planes through points, lines, faces and triangles, the user
// coordinate system) and the section point mode (a pointed position handed to the section
// pages, a height field, the tooling height or a callback), driven by clicks in a headless
// view with recording listeners and receivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/SectionData.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/construct/ConstructModes.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/mouse/construct/SectionPointMode.h"

using namespace mousetest;
using P3 = MMPoint3d<double>;

namespace {

// Keeps two parallel lists with one entry per section notification, so entry i of both describes
// the same event. Notifications of another type fail the cast and leave no trace.
struct SectionListener : MListener {
    SectionListener() { SetEnabled(true); }
    void OnNotify(INotification* n) override
    {
        if (auto* s = dynamic_cast<MMouseSection::Notification*>(n)) {
            codes.push_back(s->code);
            // Records whether section data came along, not the pointer itself, so nothing here
            // depends on how long that data lives.
            withSections.push_back(s->sectionData != nullptr);
        }
    }
    std::vector<int32_t> codes;
    std::vector<bool> withSections;
};

// Pixels of the scene view: x = 150 + model x, y = 150 - model y.
POINT SectionPixel(int x, int y) { return POINT{150 + x, 150 - y}; }

// The manager owns the modes, and `section` and `point` are plain pointers into it, valid until
// the destructor resets it. The part is a flat square at z = 25 reaching 100 units either side of
// the origin, so a click at model (140, 140) meets nothing.
class SectionModes : public ::testing::Test {
protected:
    SectionModes()
    {
        hvn::win::Prompter::ClearLog();
        // The refusal of a repeated point is recognised by this word in the prompter's log, so the
        // resource text has to contain it.
        texts.Set(36272, L"coincide");
        RegisterConstructModes();
        view.AddSquare(100, 0, 0, 25)->SetSelected(true);
        manager = std::make_unique<MMouseManager>();
        manager->GetOrCreateMode(&view, MouseModeIndex::Select);
        section = dynamic_cast<MMouseSection*>(manager->GetOrCreateMode(&view, MouseModeIndex::Section));
        point = dynamic_cast<MMouseMarkSection*>(manager->GetOrCreateMode(&view, MouseModeIndex::MarkSection));
        manager->ActivateMode(MouseModeIndex::Select);
    }
    ~SectionModes() override
    {
        // The modes go first, while the listener they may still point to and the view they were
        // made for exist. The member destructors run after this body.
        manager.reset();
        for (int index : {15, 25, 26, 30, 42, 56})
            RegisterMouseMode(index, {});
        // The services installed by the tests capture locals of the test body by reference, and
        // those are gone by now.
        ConstructServices::SetServices({});
    }
    // Leaving the mode detaches its listeners, so a test that defines several sections has to come
    // through here before each one.
    void StartSection(int subMode)
    {
        section->SetSubMode(subMode);
        section->AddListener(&listener);
        manager->ActivateMode(MouseModeIndex::Section);
    }
    void Click(MMOUSE& mode, POINT at)
    {
        mode.OnLButtonDown(MK_LBUTTON, at);
        mode.OnLButtonUp(0, at);
    }
    // The stack must not be empty here; a test that expects an empty stack asks the stack itself.
    int Top() const { return manager->GetStack().back()->GetModeIndex(); }

    ResourceTextTable texts;
    ScopedResourceTextProvider provider{&texts};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    Log log;
    Rows rows{log};
    SceneView view;
    std::unique_ptr<MMouseManager> manager;
    MMouseSection* section = nullptr;
    MMouseMarkSection* point = nullptr;
    SectionListener listener;
};

// With immediate snapping off, the same position gives no preview on a plain move and a DRAW_POINT
// preview with the button down.
TEST_F(SectionModes, WithoutImmediateSnappingOnlyAHeldButtonPreviews)
{
    ASSERT_TRUE(preferences.SetValue(L"Snapping", L"points_immediate_snapping", CorvanCore::PreferenceValue(false)));
    StartSection(SectionSubMode::ThreePoints);
    section->OnMove(0, SectionPixel(10, 10));
    EXPECT_EQ(section->GetModeState(), 0);
    EXPECT_FALSE(section->HasPick());
    section->OnMove(MK_LBUTTON, SectionPixel(10, 10));
    EXPECT_EQ(section->GetModeState(), MMousePick::DRAW_POINT);
    section->OnMove(MK_LBUTTON, SectionPixel(140, 140));
    EXPECT_EQ(section->GetModeState(), 0) << "nothing under the pointer clears the preview";
    // A click still takes the point under it.
    Click(*section, SectionPixel(10, 10));
    EXPECT_EQ(section->GetStep(), 1);
}

// A repeated point is refused without losing the points already taken, while three points in a
// line are accepted and finish the definition.
TEST_F(SectionModes, ThreePointsRefuseACoincidingPointAndDefineThePlane)
{
    struct Case {
        POINT third;
        P3 normal;
    };
    // (first - second) x (first - third) with the points at z = 25.
    for (const Case& c : {Case{SectionPixel(0, 50), P3(0, 0, 1)}, Case{SectionPixel(100 - 1, 0), P3(0, 0, 0)}}) {
        hvn::win::Prompter::ClearLog();
        listener.codes.clear();
        listener.withSections.clear();
        StartSection(SectionSubMode::ThreePoints);
        Click(*section, SectionPixel(0, 0));
        Click(*section, SectionPixel(0, 0));
        EXPECT_EQ(section->GetStep(), 1) << "the same point twice";
        // The cursor follows the step: 200 while waiting for the first point, 201 for the second,
        // 202 for the third. The refused click therefore leaves it at 201.
        EXPECT_EQ(section->GetCursorId(), 201);
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
        EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"coincide"), std::wstring::npos);
        Click(*section, SectionPixel(50, 0));
        EXPECT_EQ(section->GetCursorId(), 202);
        // The new point is compared with the first as well as with the one just before it.
        Click(*section, SectionPixel(0, 0));
        EXPECT_EQ(section->GetStep(), 2) << "the first point again";
        Click(*section, c.third);
        // The third click has already left the mode and reset its step, yet the normal and origin
        // can still be read.
        EXPECT_EQ(section->GetNormal(), c.normal) << "collinear points keep the zero normal";
        EXPECT_EQ(section->GetOrigin(), P3(0, 0, 25));
        EXPECT_EQ(listener.codes, std::vector<int32_t>{MMouseSection::DEFINITION_TAKEN});
        // Section data is sent for the collinear case too, so a listener cannot take its presence
        // as proof of a usable normal.
        EXPECT_EQ(listener.withSections, std::vector<bool>{true});
        EXPECT_EQ(Top(), MouseModeIndex::Select) << "a finished definition leaves the mode";
        EXPECT_EQ(section->GetStep(), 0) << "leaving resets";
        EXPECT_FALSE(section->HasListener(&listener)) << "and detaches";
    }
}

// Cancelling with points already taken drops them but keeps the mode active and its listener
// uninformed.
TEST_F(SectionModes, EscapeAfterTwoPointsStartsAgain)
{
    StartSection(SectionSubMode::ThreePoints);
    Click(*section, SectionPixel(0, 0));
    Click(*section, SectionPixel(50, 0));
    section->OnCancel(); // Escape, before the manager returns to the selection
    EXPECT_EQ(section->GetStep(), 0);
    EXPECT_EQ(section->GetCursorId(), 200);
    EXPECT_EQ(Top(), MouseModeIndex::Section);
    EXPECT_TRUE(listener.codes.empty());
}

TEST_F(SectionModes, ResetTellsAndDetachesListenersWhileActiveOnly)
{
    StartSection(SectionSubMode::ThreePoints);
    // A second listener shows that the reset reaches all of those attached. It lives on this
    // test's stack, and the reset detaches it before it goes.
    SectionListener other;
    section->AddListener(&other);
    manager->ResetMode(MouseModeIndex::Section); // as the view's section reset does
    EXPECT_EQ(listener.codes, std::vector<int32_t>{MMouseSection::DEFINITION_RESET});
    EXPECT_EQ(other.codes, std::vector<int32_t>{MMouseSection::DEFINITION_RESET});
    EXPECT_EQ(section->GetListenerCount(), 0u);
    // A listener attaches again; leaving for another tool detaches it without a word.
    section->AddListener(&listener);
    // The count of codes stays at the one from the reset, which shows that this departure sent
    // nothing.
    manager->PopMode(true);
    EXPECT_EQ(listener.codes.size(), 1u);
    EXPECT_FALSE(section->HasListener(&listener));
}

TEST_F(SectionModes, LinePlaneTriangleAndCoordinateSystemSubModes)
{
    std::vector<std::vector<P3>> systems;
    ConstructServices::Services services;
    services.defineUserCoordinateSystem = [&](const P3& a, const P3& b, const P3& c) { systems.push_back({a, b, c}); };
    ConstructServices::SetServices(services);

    StartSection(SectionSubMode::Plane);
    Click(*section, SectionPixel(10, 10));
    // Only the direction is checked, not which side the normal faces, hence the absolute value.
    EXPECT_NEAR(std::fabs(section->GetNormal().z), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(section->GetOrigin().z, 25.0);
    EXPECT_EQ(Top(), MouseModeIndex::Select);

    // The triangle sub-mode tells each pick and stays.
    listener.codes.clear();
    StartSection(SectionSubMode::Triangle);
    Click(*section, SectionPixel(10, 10));
    Click(*section, SectionPixel(-10, -10));
    Click(*section, SectionPixel(140, 140));
    // Two entries for three clicks: the last one lands off the square and is not told. The
    // triangle from the second click can still be fetched after that miss.
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Top(), MouseModeIndex::Section);
    P3 triangle[3];
    ASSERT_TRUE(section->GetTriangle(triangle));
    EXPECT_DOUBLE_EQ(triangle[0].z, 25.0);
    // Asks the picker for its provider on each call, because the provider changes with the
    // sub-mode.
    const auto partsOnly = [&] {
        return dynamic_cast<ProviderByType<CorvanCore::Part>*>(section->_GetPicker()->GetProvider()) != nullptr;
    };
    EXPECT_TRUE(partsOnly()) << "only parts are candidates";
    // Triangle picking does not end by itself, so the mode is popped before the next sub-mode
    // starts.
    manager->PopMode(true);

    StartSection(SectionSubMode::CoordinateSystem);
    for (POINT p : {SectionPixel(0, 0), SectionPixel(50, 0), SectionPixel(0, 50)})
        Click(*section, p);
    EXPECT_FALSE(partsOnly()) << "the other sub-modes pick every item again";
    ASSERT_EQ(systems.size(), 1u);
    // The service receives the three points in the order of the clicks, and once only, after the
    // third.
    EXPECT_EQ(systems[0], (std::vector<P3>{P3(0, 0, 25), P3(50, 0, 25), P3(0, 50, 25)}));
    EXPECT_EQ(Top(), MouseModeIndex::Select);
}

TEST_F(SectionModes, SectionPointsGoToTheirReceiver)
{
    std::vector<std::string> got;
    ConstructServices::Services services;
    services.sectionPagesPoint = [&](float x, float y, float z) {
        got.push_back("pages " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)));
    };
    // The 5000 put in here must come back in the written record, which shows that the mode changes
    // the height and carries the other field through.
    services.readHeightPage = [&](ConstructServices::HeightRecord& r) {
        r.fields[3] = 5000;
        return true;
    };
    services.writeHeightPage = [&](const ConstructServices::HeightRecord& r) {
        got.push_back("height " + std::to_string(r.height) + " " + std::to_string(r.fields[3]));
        return true;
    };
    services.toolingSectionHeight = [&](int32_t z) { got.push_back("tooling " + std::to_string(z)); };
    services.toolingIndicationEnded = [&] { got.push_back("tooling ended"); };
    ConstructServices::SetServices(services);
    struct Callback : MMouseMarkSection::ICallback {
        void OnHeight(int32_t z) override { heights.push_back(z); }
        std::vector<int32_t> heights;
    } callback;
    point->SetCallback(&callback);

    struct Case {
        int subMode;
        std::vector<std::string> expected;
    };
    // The press and the drag each deliver a point, the press on empty space none. The release adds
    // an entry just in sub-mode 2. Sub-mode 6 leaves `got` empty because its heights go to the
    // callback.
    for (const Case& c : {Case{0, {"pages 10 20 25", "pages 30 20 25"}}, Case{1, {"height 25 5000", "height 25 5000"}},
                          Case{2, {"tooling 25", "tooling 25", "tooling ended"}}, Case{6, {}}}) {
        SCOPED_TRACE(c.subMode);
        got.clear();
        point->SetSubMode(c.subMode);
        point->OnLButtonDown(MK_LBUTTON, SectionPixel(140, 140)); // empty space
        point->OnLButtonDown(MK_LBUTTON, SectionPixel(10, 20));
        point->OnMove(MK_LBUTTON, SectionPixel(30, 20)); // dragged over the part
        point->OnLButtonUp(0, SectionPixel(30, 20));
        EXPECT_EQ(got, c.expected);
    }
    // Two heights after all four rounds: the callback was set throughout, but sub-modes 0, 1 and 2
    // did not call it.
    EXPECT_EQ(callback.heights, (std::vector<int32_t>{25, 25}));

    // Escape in sub-mode 6 leaves and forgets the callback.
    manager->ActivateMode(MouseModeIndex::MarkSection);
    point->OnCancel();
    EXPECT_TRUE(manager->GetStack().empty());
    EXPECT_EQ(point->GetCallback(), nullptr);
    // The mode object outlives its place on the stack, so it can still be pressed; with the
    // callback forgotten the count stays at two.
    point->OnLButtonDown(MK_LBUTTON, SectionPixel(10, 20));
    EXPECT_EQ(callback.heights.size(), 2u);
}

} // namespace
