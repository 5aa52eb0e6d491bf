/*
 * Checks the bounding box measurement, which holds a value, label template, typed real-life value
 * and tolerance class for separate axes. The current axis, 0 for the whole box and 1 to 3 for X, Y
 * and Z, decides which of these the getters and setters reach, so the tests select an axis before
 * they read or write. Drawing goes to a recording device context whose primitives are then
 * counted. Cloning and the undo streams have to carry the values of all axes, not just the current
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "measure/Measurements.h"
#include "measure/RealLifeValues.h"
#include "measure/drawing/MeasurementBBox.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/core/UndoPersist.h"
#include "measure/tests/DrawingTestSupport.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using namespace Measure;
using drawingtest::TestParameters;

const RPCoordinateSystem kBoxPixels(drawingtest::ScaledView(0.1));

// A box item over 1000 x 2000 x 3000 units.
struct BoxItem {
    // Minimum and maximum per axis, X first. The members are initialised in this order and build
    // on each other: the feature reads the extents, the item is made on the feature, and box is
    // taken from the item, so they must not be reordered.
    const double extent[6] = {0, 1000, 0, 2000, 0, 3000};
    RPMeasurementBoundingBox feature{extent};
    std::unique_ptr<RPMeasurement> item{MakeBoundingBoxMeasurement(feature)};
    // A pointer into the item, which keeps ownership. It is null if the item's drawing is of
    // another type, hence the ASSERT_NE before tests use it.
    MMeasurementBBox* box = dynamic_cast<MMeasurementBBox*>(item->GetDrawing());
};

TEST(BoundingBoxMeasurement, ExtentsPerAxisTemplatesAndTheDrawnFrame)
{
    TestParameters p;
    p.unit = 0.5f;
    const double corners[6] = {0, 1000, 0, 2000, 0, 3000};
    RPMeasurementBoundingBox feature(corners);
    MMeasurementBBox box(&feature, &p);
    // Indexed by axis: the whole box has no single length and gives 0, while the unit of 0.5 turns
    // 1000, 2000 and 3000 into 500, 1000 and 1500.
    const double expected[4] = {0, 500, 1000, 1500};
    for (int32_t axis = 0; axis <= 3; ++axis) {
        box.SetAxis(axis);
        EXPECT_DOUBLE_EQ(box.GetValue(), expected[axis]) << axis;
    }
    // A template of one axis answers only there; the others fall back.
    box.SetAxis(2);
    // Stored for Y only, the axis selected just before. X then still answers with the default
    // template.
    box.SetLabelTemplate(L"Y %v");
    EXPECT_EQ(box.GetLabelTemplate(), L"Y %v");
    box.SetAxis(1);
    EXPECT_EQ(box.GetLabelTemplate(), L"%v");

    // The whole box: twelve edges, the three at the nearest corner thin.
    box.SetAxis(0);
    HDC dc = hvn::win::CreateRecordingDC(400, 400);
    box.DrawDC(dc, kBoxPixels, false);
    int thin = 0, thick = 0;
    // Edges are told apart by pen width alone: width 1 counts as thin, any other as thick, and
    // other primitives such as text are passed over.
    for (const auto& r : hvn::win::RecordedPrimitives(dc))
        if (r.op == "LineTo")
            (r.penWidth == 1 ? thin : thick) += 1;
    EXPECT_EQ(thin, 3);
    EXPECT_EQ(thick, 9);
    // The axes draw their labels and a click on the Y label makes Y current.
    hvn::win::ClearRecordedPrimitives(dc);
    for (int32_t axis = 1; axis <= 3; ++axis) {
        box.SetAxis(axis);
        box.DrawDC(dc, kBoxPixels, false);
    }
    DeleteDC(dc);
    box.SetAxis(0);
    MPoint yLabel;
    // Y is made current only to ask where its label lies. The axis then goes back to 0, so the 2
    // found after the click can only have been set by HitTestLabel.
    box.SetAxis(2);
    ASSERT_TRUE(box.GetLabelHandlePosition(yLabel, nullptr));
    box.SetAxis(0);
    EXPECT_TRUE(box.HitTestLabel(yLabel, kBoxPixels, 0));
    EXPECT_EQ(box.GetAxis(), 2);
    EXPECT_FALSE(box.HitTestLabel(MPoint(-500, -500, 0), kBoxPixels, 0));
    EXPECT_EQ(box.GetAxis(), 2) << "a miss leaves the axis";
}

TEST(BoundingBoxMeasurement, AnEmptyBoxMeasuresAndDrawsNothing)
{
    TestParameters p;
    // Each minimum lies above its maximum, the mark of a box that holds nothing. Plain subtraction
    // would give -4294967294 per axis, but the value must be 0.
    const double empty[6] = {2147483647, -2147483647, 2147483647, -2147483647, 2147483647, -2147483647};
    RPMeasurementBoundingBox feature(empty);
    MMeasurementBBox box(&feature, &p);
    box.SetAxis(1);
    EXPECT_EQ(box.GetValue(), 0.0);
    HDC dc = hvn::win::CreateRecordingDC(100, 100);
    box.DrawDC(dc, kBoxPixels, false);
    EXPECT_TRUE(hvn::win::RecordedPrimitives(dc).empty());
    DeleteDC(dc);
    // The item made on a feature owns such a drawing object; its copy one of its own.
    std::unique_ptr<RPMeasurement> item(MakeBoundingBoxMeasurement(feature));
    ASSERT_NE(dynamic_cast<MMeasurementBBox*>(item->GetDrawing()), nullptr);
    std::unique_ptr<RPMeasurement> copy(item->Clone());
    ASSERT_NE(copy->GetDrawing(), nullptr);
    // Two items owning the same drawing would both delete it.
    EXPECT_NE(copy->GetDrawing(), item->GetDrawing());
    // Both are box items under the box's type name, on the same feature.
    EXPECT_NE(dynamic_cast<RPMeasurementBBox*>(item.get()), nullptr);
    EXPECT_NE(dynamic_cast<RPMeasurementBBox*>(copy.get()), nullptr);
    EXPECT_EQ(std::wstring(copy->GetTypeName()), L"MeasurementDistanceBBox");
    // The feature is shared, not cloned, so it has to outlive the item and its copy; here it is
    // declared before both.
    EXPECT_EQ(copy->features[0], &feature);
}

// Copy and paste, duplicates and the edit preview all copy the item: what the user typed
// for each axis goes along, and the copy answers for the axis the original stood on.
TEST(BoundingBoxMeasurement, ACopyKeepsTheValuesTypedForEachAxis)
{
    BoxItem made;
    RPMeasurement& item = *made.item;
    for (int32_t axis = 1; axis <= 3; ++axis) {
        // The setters below take no axis, they write to the one boxAxis names. X gets 991 and IT1,
        // Z gets 993 and IT3.
        item.boxAxis = axis;
        SetRealLifeValueOf(item, 990 + axis);
        SetToleranceDesignationOf(item, L"IT" + std::to_wstring(axis));
    }
    // Set to an axis other than the last one written, so the copy's 2 must have been copied.
    item.boxAxis = 2;
    std::unique_ptr<RPMeasurement> copy(item.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->boxAxis, 2);
    for (int32_t axis = 1; axis <= 3; ++axis) {
        copy->boxAxis = axis;
        // Compared with a filled optional, so a value lost in copying fails as clearly as a wrong
        // one.
        EXPECT_EQ(RealLifeValueOf(*copy), std::optional<int32_t>(990 + axis)) << "axis " << axis;
        EXPECT_EQ(ToleranceDesignationOf(*copy), L"IT" + std::to_wstring(axis)) << "axis " << axis;
    }
}

TEST(BoundingBoxMeasurement, UndoRestoresEveryAxisOfItsOwn)
{
    BoxItem made;
    const std::unique_ptr<RPMeasurement>& item = made.item;
    MMeasurementBBox* box = made.box;
    ASSERT_NE(box, nullptr);
    // Fills the drawing's four axis slots and the item's own three with different numbers, so a
    // mix-up shows: a shift of 100 gives 100 to 103 in the drawing and 110 to 112 in the item.
    const auto set = [&](int32_t shift, const std::wstring& word) {
        for (int32_t axis = 0; axis <= 3; ++axis) {
            box->SetAxisRealLife(axis, shift + axis);
            box->SetAxisTemplate(axis, word + std::to_wstring(axis));
        }
        // The item's arrays have no place for the whole box: index 0 is X, 1 is Y and 2 is Z.
        for (size_t axis = 0; axis < 3; ++axis) {
            item->boxRealLife[axis] = shift + 10 + int32_t(axis);
            item->boxDesignations[axis] = word + L"IT" + std::to_wstring(axis);
        }
    };
    set(100, L"kept");
    MFileMemory out;
    out.OPEN_WRITE(1024, nullptr);
    CorvanCore::UndoStreamOut stream(&out);
    item->SaveUndoState(stream, CorvanCore::UndoStateInfo());
    out.FLUSH();
    // The record is copied out before everything is overwritten with the 500 series, so the 100
    // series can only return through the stream.
    std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
    set(500, L"changed");

    MFileMemory in;
    in.OPEN_READ(int32_t(bytes.size()), bytes.data());
    CorvanCore::UndoStreamIn back(&in);
    item->LoadUndoState(back, CorvanCore::UndoStateInfo());
    EXPECT_TRUE(back.IsOk());
    for (int32_t axis = 0; axis <= 3; ++axis) {
        EXPECT_EQ(box->GetAxisRealLife(axis), 100 + axis);
        EXPECT_EQ(box->GetAxisTemplate(axis), L"kept" + std::to_wstring(axis));
    }
    EXPECT_EQ(item->boxRealLife, (std::array<int32_t, 3>{110, 111, 112}));
    EXPECT_EQ(item->boxDesignations[2], L"keptIT2") << "Z's own class";
    // An axis outside 0 to 3 answers -1 instead of indexing past the slots.
    EXPECT_EQ(box->GetAxisRealLife(7), -1) << "no such axis";
}

TEST(BoundingBoxMeasurement, EachAxisKeepsItsOwnToleranceClass)
{
    BoxItem made;
    const std::unique_ptr<RPMeasurement>& item = made.item;
    MMeasurementBBox* box = made.box;
    ASSERT_NE(box, nullptr);
    // X, Y and Z use slots 0 to 2, and the whole box shares slot 2 with Z. After the last row that
    // slot holds "whole" instead of "coarse", while X still has "fine".
    const struct {
        int32_t axis;
        const wchar_t* designation;
        size_t slot;
    } rows[] = {{1, L"fine", 0}, {2, L"medium", 1}, {3, L"coarse", 2}, {0, L"whole", 2}};
    for (const auto& row : rows) {
        // Must come before the designation is set, since the item's setter and getter go by the
        // box's current axis.
        box->SetAxis(row.axis);
        item->SetAdvancedToleranceDesignation(row.designation);
        EXPECT_EQ(item->boxDesignations[row.slot], row.designation) << row.axis;
        EXPECT_EQ(item->GetAdvancedToleranceDesignation(), row.designation) << row.axis;
    }
    box->SetAxis(1);
    EXPECT_EQ(item->GetAdvancedToleranceDesignation(), L"fine") << "the other axes left X alone";
}

} // namespace
