/*
 * Exercises whole measurement items on a small database: a part, two points lying on it and the
 * distance of 100 between them. Drawing is checked through the primitives recorded by a device
 * context, for passes, visibility and the label colour, which is shared between items. The other
 * tests send an item through its undo record, its element form, cloning and a turn of the part,
 * and check what is kept and what is left behind. Items refer to their features by pointer, so the
 * features are created first and must stay alive while an item is used. The last test works
 * without the database and destroys items and their tree entries in either order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/Measurements.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace Measure;

// Of compares the operation's name exactly and keeps the drawing order. Count takes every record
// whatever its kind, so a count of zero proves that nothing at all was drawn.
struct ItemsDC : drawingtest::RecordingPass {
    std::vector<hvn::win::DrawRecord> Of(const char* op) const
    {
        std::vector<hvn::win::DrawRecord> out;
        for (const auto& r : hvn::win::RecordedPrimitives(dc))
            if (r.op == op)
                out.push_back(r);
        return out;
    }
    size_t Count() const { return hvn::win::RecordedPrimitives(dc).size(); }
};

// A 3D pass: the context has a renderer.
struct ItemsPass3D : CorvanCore::FixedRenderingContext {
    // Differs from the ordinary context in this answer alone, so a drawing that stays away does so
    // because of the pass.
    bool Is3D() const override { return true; }
};

// A database with one part and a distance between two points on it.
class MeasurementItems : public testing::Test {
protected:
    MeasurementItems()
    {
        // The order matters: the points need the part they lie on, and the distance needs both
        // points. Each object is made with new and then moved into the main data set.
        set = database.GetMainDataSet();
        part = new CorvanCore::Part();
        database.MoveItemToDataSet(set, part, false);
        from = Point({-50, 0, 0}, part);
        to = Point({50, 0, 0}, part);
        item = Distance(from, to);
    }
    RPMeasurementPoint* Point(MPoint at, CorvanCore::Part* on)
    {
        auto* point = new RPMeasurementPoint(at);
        // The picked item ties the point to a part. Hiding the part, turning it and naming it in
        // the information record all work through this pointer.
        point->pickedItem = on;
        database.MoveItemToDataSet(set, point, false);
        return point;
    }
    RPMeasurementDistance* Distance(IMeasurementFeature* a, IMeasurementFeature* b)
    {
        // Each distance made here uses the same shared parameter set, so a colour changed for one
        // item and not put back would show in the next.
        auto* made = new RPMeasurementDistance(MeasurementKind::DistancePointToPoint, a, b,
                                               &RPParametersMeasurementDistance::Shared());
        database.MoveItemToDataSet(set, made, false);
        return made;
    }

    // Declared before the database, so the test preferences exist before any item is made and are
    // removed only after the database is gone.
    preferencestest::TestRoot test{"measure-items-"};
    CorvanCore::Database database;
    CorvanCore::DataSet* set = nullptr;
    CorvanCore::Part* part = nullptr;
    RPMeasurementPoint* from = nullptr;
    RPMeasurementPoint* to = nullptr;
    RPMeasurementDistance* item = nullptr;
};

TEST_F(MeasurementItems, DrawOnlyInTheOverlayPassWhileShown)
{
    ItemsDC rec;
    item->Render(&rec.context);
    // The label may be written with either call; the check fails only if neither was recorded.
    EXPECT_FALSE(rec.Of("TextOut").empty() && rec.Of("DrawText").empty()) << "the label";
    EXPECT_FALSE(rec.Of("LineTo").empty());

    struct Case {
        const char* what;
        bool pass3D, hidden, measurementsOff;
    };
    const Case cases[] = {{"3D pass", true, false, false}, {"hidden part", false, true, false},
                          {"measurements off", false, false, true}};
    for (const Case& c : cases) {
        hvn::win::ClearRecordedPrimitives(rec.dc);
        // Both switches are set on every round, so the round for a hidden part does not leak into
        // the one with measurements switched off.
        part->SetVisible(!c.hidden);
        SetMeasurementsShown(&database, !c.measurementsOff);
        ItemsPass3D pass;
        // The 3D pass gets the same device context and view point as the ordinary one, so it lacks
        // nothing it would need to draw.
        pass.dc = &rec.cdc;
        pass.viewPoint = &rec.view;
        item->Render(c.pass3D ? static_cast<CorvanCore::IRenderingContext*>(&pass) : &rec.context);
        EXPECT_EQ(rec.Count(), 0u) << c.what;
    }
    part->SetVisible(true);
    SetMeasurementsShown(&database, true);
    // Features that lie on nothing count as shown.
    from->pickedItem = nullptr;
    to->pickedItem = nullptr;
    EXPECT_TRUE(item->IsShown());
}

TEST_F(MeasurementItems, ARealLifeValueFillsTheLabelInItsDeviationColourForThatItemOnly)
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    chapter->textAligned->SetValue(false);
    chapter->useToleranceRelative->SetValue(true);
    chapter->toleranceRelative->SetValue(1.0f);
    RPParametersMeasurementDistance& shared = RPParametersMeasurementDistance::Shared();
    // Read before anything is drawn, as the value to which the shared colour must return.
    const uint32_t fill = ColorToColorref(shared.GetFillColour());
    auto* checked = item->GetDistance();
    const double f = shared.GetUnitFactor();
    // Guards the division that follows.
    ASSERT_GT(f, 0.0);
    // The real value is a whole number in display units, so the measured 100 is divided by the
    // unit factor and rounded; with a factor of 1 that is 100. It matches the measured value well
    // within the relative tolerance of 1, and the check passes.
    checked->SetRealLifeValue(int32_t(std::lround(checked->GetValue() / f)));
    ASSERT_TRUE(checked->HasRealLifeValue());
    // Lies on the same points but has no real value, so its label must get the ordinary fill. It
    // is drawn after the checked item and would show a colour left behind by it.
    RPMeasurementDistance* next = Distance(from, to);

    ItemsDC rec;
    DrawMeasurementItems(&rec.context, set);
    const auto boxes = rec.Of("Rectangle");
    // One box per label, in the order in which the items entered the set; fatal because both are
    // indexed next.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].brush, RGB(0, 204, 0)) << "the check passes";
    EXPECT_EQ(boxes[1].brush, fill) << "the next item in the fill colour again";
    EXPECT_EQ(ColorToColorref(shared.GetFillColour()), fill);
    (void)next;

    // A drawing that fails half-way leaves the shared colour as it found it.
    struct Failing : MMeasurementDistancePointToPoint {
        using MMeasurementDistancePointToPoint::MMeasurementDistancePointToPoint;
        // Throws in the middle of rendering, when the colour for the check may already be in
        // place.
        void DrawDC(HDC, const RPCoordinateSystem&, bool) override { throw std::runtime_error("no drawing"); }
    };
    auto failing = std::make_unique<Failing>(from, to, &shared, true, true, true);
    // Twice the matching value makes this item one with a deviation to colour, so the shared
    // colour is really at stake when the drawing throws.
    failing->SetRealLifeValue(checked->GetRealLifeValue() * 2);
    auto* broken = new RPMeasurement(MeasurementKind::DistancePointToPoint, std::move(failing));
    database.MoveItemToDataSet(set, broken, false);
    // The exception must reach the caller and not be swallowed, and the shared colour must still
    // be put back on the way out.
    EXPECT_THROW(broken->Render(&rec.context), std::runtime_error);
    EXPECT_EQ(ColorToColorref(shared.GetFillColour()), fill);
}

TEST_F(MeasurementItems, UndoRestoresTheRecordButNotTheDesignationOrTheOverruledValue)
{
    MMeasurementDistance* d = item->GetDistance();
    d->SetLabelTemplate(L"%l = %v");
    // Only one of the three axis switches is changed, so the later check can tell whether each
    // comes back in its own place.
    d->useY = false;
    d->SetRoundOff(3);
    d->SetPrecision(4);
    d->toleranceType = ToleranceType::Bilateral;
    d->upperTolerance = 0.25;
    d->lowerTolerance = 0.5;
    d->SetTolerancePrecision(1);
    d->SetExtensionVectors({1, 2, 3}, {4, 5, 6});
    d->overruledValue = 7;
    item->SetAdvancedToleranceDesignation(L"IT7");

    MFileMemory out;
    out.OPEN_WRITE(1024, nullptr);
    CorvanCore::UndoStreamOut stream(&out);
    item->SaveUndoState(stream, CorvanCore::UndoStateInfo());
    out.FLUSH();
    // A separate copy of the record, taken before the item is altered below.
    std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());

    // Every value is now set to something else, and the features are taken away, so nothing can
    // pass the checks merely by having stayed as it was.
    d->SetLabelTemplate(L"changed");
    d->useY = true;
    d->SetRoundOff(0);
    d->SetPrecision(0);
    d->toleranceType = ToleranceType::No;
    d->upperTolerance = d->lowerTolerance = 0;
    d->SetTolerancePrecision(5);
    d->SetExtensionVectors({}, {});
    d->overruledValue = 9;
    item->SetAdvancedToleranceDesignation(L"IT9");
    d->SetStubs(nullptr, nullptr);

    MFileMemory in;
    in.OPEN_READ(int32_t(bytes.size()), bytes.data());
    CorvanCore::UndoStreamIn back(&in);
    item->LoadUndoState(back, CorvanCore::UndoStateInfo());
    EXPECT_TRUE(back.IsOk());
    EXPECT_EQ(d->GetLabelTemplate(), L"%l = %v");
    EXPECT_TRUE(d->useX && !d->useY && d->useZ);
    EXPECT_EQ(d->GetRoundOff(), 3);
    EXPECT_EQ(d->GetPrecision(), 4);
    EXPECT_EQ(d->toleranceType, ToleranceType::Bilateral);
    EXPECT_EQ(d->upperTolerance, 0.25);
    EXPECT_EQ(d->lowerTolerance, 0.5);
    EXPECT_EQ(d->GetTolerancePrecision(), 1);
    EXPECT_EQ(d->GetExtensionVectorFrom(), MPoint(1, 2, 3));
    EXPECT_EQ(d->GetExtensionVectorTo(), MPoint(4, 5, 6));
    EXPECT_EQ(d->GetStubFrom(), static_cast<IMeasurementStub*>(from)) << "features by their undo references";
    EXPECT_EQ(d->GetStubTo(), static_cast<IMeasurementStub*>(to));
    // The overruled value and the designation are not part of the record: both keep what was set
    // after saving, 9 and IT9, and not the saved 7 and IT7.
    EXPECT_EQ(d->overruledValue, 9);
    EXPECT_EQ(item->GetAdvancedToleranceDesignation(), L"IT9");
}

TEST_F(MeasurementItems, AQuarterTurnOfThePartTurnsTheVectorsOfDistancesStartingOnIt)
{
    auto* elsewhere = new CorvanCore::Part();
    database.MoveItemToDataSet(set, elsewhere, false);
    RPMeasurementPoint* loose = Point({0, 0, 9}, elsewhere);
    // Starts on the other part and only ends on the turned one. Its vectors must stay, because the
    // part under the start of a distance decides.
    RPMeasurementDistance* endingOnPart = Distance(loose, to);
    MMTransformMatrix turn;
    turn.SetIdentity();
    turn.SetRotationAroundAxis(MPoint(0, 0, 0), MPoint(0, 0, 1), M_PI / 2);
    // The shift of 100 is there to be ignored: the vector (1, 0, 0) must become (0, 1, 0). Treated
    // as a position it would end near (100, 1, 0).
    turn.SetTranslationPart(MPoint(100, 0, 0));
    CorvanCore::MeasurementUpdateRecord record;
    record.transform = turn;
    // Through a tool's placement change and through the operation's general transform.
    for (const bool operation : {false, true}) {
        // Set anew on each round, since the first round has already turned the vectors and a
        // second turn would give (-1, 0, 0).
        item->GetDistance()->SetExtensionVectors({1, 0, 0}, {1, 0, 2});
        endingOnPart->GetDistance()->SetExtensionVectors({1, 0, 0}, {1, 0, 0});
        if (operation) {
            FollowPartOperation(kFeatureTransformed, *part, set, record);
        } else {
            // The answer tells whether the change concerned this item, so it is false for the
            // distance that merely ends on the part.
            EXPECT_TRUE(item->ApplyTransformChange(part, turn));
            EXPECT_FALSE(endingOnPart->ApplyTransformChange(part, turn));
        }
        const MPoint eF = item->GetDistance()->GetExtensionVectorFrom();
        const MPoint eT = item->GetDistance()->GetExtensionVectorTo();
        EXPECT_NEAR(eF.x, 0, 1e-12) << operation;
        EXPECT_NEAR(eF.y, 1, 1e-12) << "turned, not moved";
        EXPECT_NEAR(eT.z, 2, 1e-12) << operation;
        // Compared exactly, without a tolerance, because this vector must not have been calculated
        // with at all.
        EXPECT_EQ(endingOnPart->GetDistance()->GetExtensionVectorFrom(), MPoint(1, 0, 0)) << operation;
    }
}

TEST_F(MeasurementItems, AClonesSharesTheFeaturesAndOwnsItsFont)
{
    auto font = std::make_unique<MFontMillimeters>();
    font->SetSize(4.5f);
    // The item takes over the font; the test must not use its own pointer after this.
    item->GetDistance()->SetLabelFont(std::move(font));
    item->GetDistance()->upperTolerance = 0.3;
    item->GetDistance()->overruled = true;
    item->GetDistance()->overruledText = L"about 100";
    // This template puts the overruled text into the label, which lets the clone's label show that
    // both the template and the text came across.
    item->GetDistance()->SetLabelTemplate(L"%t");
    item->SetSelected(true);
    item->SetAdvancedToleranceDesignation(L"IT6");
    std::unique_ptr<RPMeasurement> copy(item->Clone());
    const MMeasurementDistance* d = copy->GetDistance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetStubFrom(), item->GetDistance()->GetStubFrom());
    EXPECT_EQ(d->GetStubTo(), item->GetDistance()->GetStubTo());
    EXPECT_EQ(d->upperTolerance, 0.3);
    EXPECT_EQ(d->BuildLabelText(), L"about 100");
    // Selection, membership of a data set and the designation stay with the original; a clone
    // starts without them.
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_EQ(copy->GetDataSet(), nullptr);
    EXPECT_TRUE(copy->GetAdvancedToleranceDesignation().empty());
    ASSERT_NE(d->GetLabelFont(), nullptr);
    EXPECT_NE(d->GetLabelFont(), item->GetDistance()->GetLabelFont());

    // The item is taken out of the set before it is deleted, so the database keeps no pointer to
    // it. The two points remain, which the clone needs for drawing.
    set->RemoveItem(item, false);
    delete item;
    item = nullptr;
    // Read after the original and its font are gone, so a font that was merely shared would fail
    // here.
    EXPECT_EQ(d->GetLabelFont()->GetSize(), 4.5f);
    ItemsDC rec;
    copy->Render(&rec.context);
    EXPECT_FALSE(rec.Of("LineTo").empty()) << "the clone still draws";
}

TEST_F(MeasurementItems, FillTheInformationRecord)
{
    CorvanCore::MeasureInfo info;
    item->FillMeasureInfo(info);
    EXPECT_EQ(info.kind, 1);
    // The points lie at x = -50 and x = 50, so both the distance and its x part are 100.
    EXPECT_EQ(info.value, 100);
    EXPECT_EQ(info.deltaX, 100);
    EXPECT_EQ(info.pointA[0], -50);
    EXPECT_EQ(info.pointB[0], 50);
    EXPECT_EQ(info.partA, static_cast<CorvanCore::IPickable*>(part));
    EXPECT_EQ(info.partB, static_cast<CorvanCore::IPickable*>(part)) << "both ends on one part";
}

// Reads the children of "I" into the item; the tags it refused.
struct ItemElementReader : ISAXPersist {
    explicit ItemElementReader(RPMeasurement& m) : item(m) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // Refused tags are collected for the test, while the answer to the reader is true in
        // either case.
        if (!item.ReadElement(tag, reader))
            refused.push_back(tag);
        return true;
    }
    RPMeasurement& item;
    std::vector<std::wstring> refused;
};

TEST_F(MeasurementItems, TheDesignationIsWrittenEvenWhenEmpty)
{
    saxtest::TempDir dir;
    for (const wchar_t* designation : {L"", L"IT8"}) {
        const std::string file = dir.File("item.xml");
        item->SetAdvancedToleranceDesignation(designation);
        ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
            w.WriteStartTag(L"I");
            const bool ok = item->WriteElements(w);
            w.WriteEndTag(L"I");
            return ok;
        }));
        EXPECT_NE(saxtest::ReadText(file).find("AdvancedToleranceDesignation"), std::string::npos);
        // A different text is put in first, so the empty designation must really be read from its
        // element and overwrite it. This differs from the features' elements, where an empty text
        // is refused.
        item->SetAdvancedToleranceDesignation(L"before");
        ItemElementReader handler(*item);
        saxtest::Root root(L"I", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
        EXPECT_TRUE(handler.refused.empty());
        EXPECT_EQ(item->GetAdvancedToleranceDesignation(), designation);
    }
}

TEST(MeasurementItemTrees, ATreeItemOutlivesItsItem)
{
    // On the stack and declared first, because the distance keeps pointers to both points and is
    // deleted while they still exist.
    RPMeasurementPoint a(MPoint(0, 0, 0)), b(MPoint(1, 0, 0));
    auto* distance = new RPMeasurementDistance(MeasurementKind::DistancePointToPoint, &a, &b,
                                               &RPParametersMeasurementDistance::Shared());
    // A measurement without a distance; its tree item carries the same label as the other, so the
    // label cannot tell items apart.
    auto* plain = new RPMeasurement(MeasurementKind::AnnotationText);
    std::unique_ptr<UILayer::ITreeItem> shown(distance->CreateTreeItem());
    std::unique_ptr<UILayer::ITreeItem> twin(shown->Clone());
    std::unique_ptr<UILayer::ITreeItem> other(plain->CreateTreeItem());
    EXPECT_TRUE(shown->IsSameAs(twin.get()));
    EXPECT_FALSE(shown->IsSameAs(other.get()));
    EXPECT_EQ(shown->GetLabel(), L"RPMeasurement");
    EXPECT_EQ(other->GetLabel(), L"RPMeasurement");
    EXPECT_EQ(shown->GetIDataItem(), distance);
    EXPECT_FALSE(shown->HasChildrenInTree(UILayer::TreeFacade()));

    // Listed twice more: its destruction takes every entry with it.
    const void* key = UILayer::TreeKey(static_cast<const CorvanCore::IDataItem*>(plain));
    UILayer::GetTreeItemStub(key).AddTreeItem(other.get());
    UILayer::GetTreeItemStub(key).AddTreeItem(other.get());
    other.reset();
    // The entry for the key outlives its tree items: it is still found, but its list is empty.
    ASSERT_NE(UILayer::FindTreeItemStub(key), nullptr);
    EXPECT_TRUE(UILayer::FindTreeItemStub(key)->GetTreeItems().empty());
    delete plain;

    // Two tree items still refer to the distance at this point. Both must turn invalid, and the
    // label must still be available because it does not depend on the item.
    delete distance;
    EXPECT_FALSE(shown->IsValid());
    EXPECT_EQ(shown->GetIDataItem(), nullptr);
    EXPECT_EQ(shown->GetLabel(), L"RPMeasurement");
    shown.reset(); // touches nothing of the gone item
    EXPECT_FALSE(twin->IsValid());
}

} // namespace
