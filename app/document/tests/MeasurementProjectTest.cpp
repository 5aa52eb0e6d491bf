// Measurements, annotation features and their part bindings through the project files:
// what a save writes (element order pinned), what a load gives back, what the write context
// leaves out, and files written by others with missing or stray references.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "ProjectTestSupport.h"
#include "document/project/MeasurementItemsSax.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectDatabaseSax.h"
#include "document/project/ProjectFile.h"
#include "measure/drawing/MeasurementAngle.h"
#include "measure/drawing/MeasurementBBox.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/drawing/MeasurementRadius.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/Measurements.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/items/NameTagItem.h"
#include "measure/persist/MeasurementSax.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewProperties.h"
#include "platform/win/CodePage.h"

using namespace CorvanCore;
using namespace Measure;
using projecttest::CubePart;

namespace {

// Keeps the order of the data set, which the tests rely on to pair saved and loaded items by
// index. Derived classes match too, so asking for RPMeasurement also returns annotation texts.
template <class T>
std::vector<T*> MeasuredItemsOf(const DataSet* set)
{
    std::vector<T*> out;
    for (IDataItem* item : set->GetItems())
        if (auto* own = dynamic_cast<T*>(item))
            out.push_back(own);
    return out;
}

// The element outline of the file's text from the first `from` element to its end: one line
// per element, indented by depth, leaf values left out.
std::string Outline(const std::string& xml, const std::string& from)
{
    std::string out;
    // Group 1 is the slash of a closing tag, group 2 the name and group 3 the slash of an empty
    // element. The XML declaration does not match, because a name cannot start with a question
    // mark.
    const std::regex tag("<(/?)([A-Za-z_][A-Za-z0-9_.:-]*)[^>]*?(/?)>");
    int depth = -1;
    bool inside = false;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2];
        const bool closing = (*it)[1].length() > 0;
        const bool empty = (*it)[3].length() > 0;
        // Tags are skipped until the first opening tag of the wanted name; later elements of that
        // name outside it are never reached.
        if (!inside) {
            if (closing || name != from)
                continue;
            inside = true;
            depth = 0;
        }
        // For <A><B>1</B></A> the depth goes 1, 2, 1, 0: A is printed without indent, B with two
        // spaces, and the return to 0 ends the outline.
        if (closing) {
            if (--depth == 0)
                break;
            continue;
        }
        out += std::string(size_t(2 * depth), ' ') + name + "\n";
        // An empty element has no closing tag to bring the depth back down, so it must not raise
        // it.
        if (!empty)
            ++depth;
    }
    return out;
}

// The header as UTF-8 text.
std::string HeaderText(const projecttest::Sandbox& sandbox, const std::string& project)
{
    // The extracted header stays in the sandbox under the project's name plus .xml, where the lint
    // checks pick it up.
    std::string bytes = projecttest::ExtractHeader(sandbox.File(project), sandbox.File(project + ".xml"));
    // FF FE is the byte order mark of little-endian UTF-16. The low byte of each pair is kept if
    // the high byte is zero, otherwise a question mark stands in, which is enough for the plain
    // text compared here.
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        std::string narrow;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            narrow += bytes[i + 1] == 0 ? bytes[i] : '?';
        // The declaration has to name the new encoding, because tests write this text back to disk
        // and load it as a project.
        return std::regex_replace(narrow, std::regex("encoding=\"UTF-16\""), "encoding=\"UTF-8\"");
    }
    return bytes;
}

class MeasurementProject : public testing::Test {
protected:
    // The readers and writers have to be in place before a save or load, so they are installed
    // here. Both parts go into the main data set before a test adds its own items.
    MeasurementProject()
    {
        InstallMeasurementItemFiles();
        RegisterCorvanTemporarySaxHandler();
        set = db->GetMainDataSet();
        db->MoveItemToDataSet(set, a, false);
        db->MoveItemToDataSet(set, b, false);
        a->SetName(L"a.stl");
        b->SetName(L"b.stl");
    }
    // The slots are reached through global functions and outlive the fixture, so they are emptied
    // here to keep a later test from running with these handlers.
    ~MeasurementProject() override
    {
        GetModuleItemSlots().measurementWriter = nullptr;
        GetModuleItemSlots().measurementFeatureWriter = nullptr;
        GetModuleItemSlots().measurementReader = nullptr;
        GetModuleItemSlots().measurementFeatureReader = nullptr;
        GetProjectDatabaseSlots() = ProjectDatabaseSlots();
    }
    // Binds the feature to what it lies on, then puts it into the data set; null means it lies on
    // nothing. The concrete type is returned so that callers can use it without a cast.
    template <class F>
    F* Feature(F* feature, IPickable* on)
    {
        feature->pickedItem = on;
        db->MoveItemToDataSet(set, feature, false);
        return feature;
    }
    // The order of these calls is the order in the data set, and the tests expect the loaded items
    // in that same order.
    RPMeasurement* Measure(MeasurementKind kind, IMeasurementFeature* f1, IMeasurementFeature* f2,
                           IMeasurementFeature* f3 = nullptr)
    {
        RPMeasurement* made = MakeMeasurement(kind, f1, f2, f3);
        db->MoveItemToDataSet(set, made, false);
        return made;
    }
    // The context decides which items are written, so tests pass in either the whole database or a
    // list of items.
    bool SaveTo(ISAXWriteContext& context, const std::string& name)
    {
        CorvanSAXProjectFile root;
        return Save(context, root, sandbox.WFile(name));
    }
    // Reads into the shared target without emptying it first, so a test that loads more than once
    // clears the target in between.
    bool LoadFrom(const std::string& name)
    {
        CorvanReadContext read(&target);
        CorvanSAXProjectFile loader;
        return Load(read, loader, sandbox.WFile(name));
    }

    projecttest::Sandbox sandbox;
    // The database belongs to the application object, so app has to be declared before db, which
    // is initialised from it.
    Application app;
    Database* db = app.GetDatabase();
    DataSet* set = nullptr;
    Part* a = CubePart(L"", 10);
    Part* b = CubePart(L"", 20, 40);
    Database target;
};

TEST_F(MeasurementProject, EveryMeasurementAndFeatureComesBackWithItsBindings)
{
    // The seven features are made in the order in which they are looked up after loading: three
    // points, two planes, a line and a box, spread over both parts so that a mixed-up binding is
    // noticed.
    auto* p1 = Feature(new RPMeasurementPoint({1, 2, 3}), a);
    auto* p2 = Feature(new RPMeasurementPoint({40, 5, 6}), b);
    auto* corner = Feature(new RPMeasurementPoint({0, 0, 0}), a);
    auto* plane1 = Feature(new RPMeasurementPlane(MMPlane({0, 0, 0}, {0, 0, 1})), a);
    auto* plane2 = Feature(new RPMeasurementPlane(MMPlane({0, 0, 0}, {1, 0, 0})), b);
    // Picked on null, so its entry among the dependencies has a FeatureID but no VirtualCopyID,
    // and it has to come back unbound.
    auto* loose = Feature(new RPMeasurementLine(MMLine({0, 0, 0}, {0, 9, 0})), nullptr);
    const double box[6] = {0, 10, 0, 10, 0, 10};
    auto* boxFeature = Feature(new RPMeasurementBoundingBox(box), a);

    RPMeasurement* distance = Measure(MeasurementKind::DistancePointToPoint, p1, p2);
    MMeasurementDistance* d = distance->GetDistance();
    d->SetLabelName(L"A");
    d->SetLabelTemplate(L"%l = %v");
    // Only one of the three axis switches is turned off, so a reader that mixed up the axes or
    // applied one value to them all would fail.
    d->useY = false;
    d->SetRoundOff(3);
    d->SetPrecision(4);
    d->toleranceType = ToleranceType::Bilateral;
    d->upperTolerance = 0.25;
    d->lowerTolerance = 0.5;
    d->SetExtensionVectors({1, 2, 3}, {4, 5, 6});
    distance->SetAdvancedToleranceDesignation(L"IT7");
    RPMeasurement* planes = Measure(MeasurementKind::AnglePlaneToPlane, plane1, plane2);
    // The two planes have normals along z and x and so meet at 90 degrees; the stored corner is
    // separate data that has to survive as well.
    dynamic_cast<MMeasurementAnglePlaneToPlane*>(planes->GetDrawing())->SetStoredCorner({0, 3, 0});
    // The third feature is the corner of the angle: it sits in slot 2 of the item and is what
    // GetCornerStub returns after loading.
    RPMeasurement* three = Measure(MeasurementKind::Angle3Points, p1, p2, corner);
    three->GetDrawing()->SetLabelName(L"");
    // Drawn on the line that lies on nothing.
    Measure(MeasurementKind::DistancePointToLine, p1, loose);
    // Screen annotations: a rectangle with the view it was drawn in, an attachment placed
    // beyond what its screen point can hold.
    RPMeasurement* rectangle = CreateDrawingItem({{10, 20}, {30, -40}}, 0);
    rectangle->brushSize = 5;
    rectangle->brushColor = {0.0f, 1.0f, 0.0f};
    rectangle->label = L"sketch";
    rectangle->SetAdvancedToleranceDesignation(L"D1");
    // The view has its own viewport, window, angles and centre, so a reader that fell back to a
    // default view would be caught on several values.
    CorvanCore::ViewPoint drawnIn;
    drawnIn.SetViewportRect(0, 0, 800, 600);
    drawnIn.SetViewWindow(-10, -10, 30, 30);
    drawnIn.SetAngles(10, 20, 30);
    drawnIn.SetCenter({1, 2, 3});
    rectangle->viewPoint = drawnIn;
    db->MoveItemToDataSet(set, rectangle, false);
    db->MoveItemToDataSet(set, MakeAttachment(70000, 12, L"/data/notes.txt"), false);
    // A part's box with a template, a real-life value and a class of its own on some axes.
    RPMeasurement* boxItem = Measure(MeasurementKind::BoundingBox, boxFeature, nullptr);
    auto* boxDrawing = dynamic_cast<MMeasurementBBox*>(boxItem->GetDrawing());
    ASSERT_NE(boxDrawing, nullptr);
    // Only axis 2 gets a template. After loading, axis 1 is expected to be empty, so one axis's
    // text must not spread to the others.
    boxDrawing->SetAxisTemplate(2, L"W %v");
    boxItem->boxRealLife = {1000, -1, 2500};
    // The designation goes to the axis that is current when it is set. With axis 2 current, IT9 is
    // later found in boxDesignations[1]; the axis is then set back to 0 before saving.
    boxDrawing->SetAxis(2);
    boxItem->SetAdvancedToleranceDesignation(L"IT9");
    boxDrawing->SetAxis(0);

    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "m.corvan"));
    const std::string xml = HeaderText(sandbox, "m.corvan");
    ASSERT_FALSE(xml.empty());
    // No output means the file is well formed. The answer "missing" is accepted as well, so the
    // test does not depend on the tool being there.
    const std::string lint = projecttest::XmlLint("--noout " + sandbox.File("m.corvan.xml"));
    EXPECT_TRUE(lint.empty() || lint == "missing") << lint;

    // Seven features, each listed once; the line on nothing names no part.
    EXPECT_EQ(Outline(xml, "AnnotationDependencies"), "AnnotationDependencies\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n"
                                                      "  Feature\n    FeatureID\n"
                                                      "  Feature\n    FeatureID\n    VirtualCopyID\n");
    // Outline stops at the end of the first match, so this looks at one point only, while the
    // count of features is pinned by the dependencies above.
    EXPECT_EQ(Outline(xml, "Point3D"), "Point3D\n  id\n  CoordinateSystem\n  Point\n");
    // The box feature is written without its measurements, which is why the loaded item has to
    // take its extents from the part again.
    EXPECT_EQ(Outline(xml, "BBoxFeature"), "BBoxFeature\n  id\n  CoordinateSystem\n");
    EXPECT_EQ(Outline(xml, "MeasurementDistanceBBox"),
              "MeasurementDistanceBBox\n"
              "  id\n  CoordinateSystem\n  Label\n  CoordinateSystemAnnotation\n"
              "  StubFrom\n  StubTo\n  AnnotationParseText\n  ArrowPosition\n"
              "  MeasurementXYZ\n  RoundOff\n  Precision\n  Overruled\n  OverruledValue\n  OverruledText\n"
              "  RealLifeValue\n  ToleranceType\n  ToleranceLimitUpper\n  ToleranceLimitLower\n  TolerancePrecision\n"
              "  BoundingBoxRealX\n  BoundingBoxRealY\n  BoundingBoxRealZ\n"
              "  FormatStringX\n  FormatStringY\n  FormatStringZ\n"
              "  AdvancedToleranceDesignation\n  AdvancedToleranceDesignationY\n  AdvancedToleranceDesignationZ\n");
    // The outline ends with the first Measurement element and shows a single child in it, so the
    // distance does not share its element with the measurements after it.
    EXPECT_EQ(Outline(xml, "Measurement"), "Measurement\n"
                                           "  MeasurementDistancePointToPoint\n"
                                           "    id\n    CoordinateSystem\n    Label\n    CoordinateSystemAnnotation\n"
                                           "    StubFrom\n    StubTo\n    AnnotationParseText\n    ArrowPosition\n"
                                           "    MeasurementXYZ\n    RoundOff\n    Precision\n    Overruled\n"
                                           "    OverruledValue\n    OverruledText\n    RealLifeValue\n"
                                           "    ToleranceType\n    ToleranceLimitUpper\n    ToleranceLimitLower\n"
                                           "    TolerancePrecision\n"
                                           "    ExtensionVectorFrom\n    ExtensionVectorTo\n"
                                           "    AdvancedToleranceDesignation\n");
    EXPECT_NE(xml.find("<Label></Label>"), std::string::npos) << "an empty label is still written";

    ASSERT_TRUE(LoadFrom("m.corvan"));
    DataSet* main = target.GetMainDataSet();
    const std::vector<Part*> parts = projecttest::PartsOf(main);
    ASSERT_EQ(parts.size(), 2u);
    // The loaded parts are told apart by triangle count and name rather than by position, so this
    // test does not fix the order of parts in the file.
    Part* la = parts[0]->GetStl()->CountTriangles() == a->GetStl()->CountTriangles() &&
                       parts[0]->GetName() == a->GetName()
                   ? parts[0]
                   : parts[1];
    Part* lb = la == parts[0] ? parts[1] : parts[0];
    const std::vector<IMeasurementFeature*> features = MeasuredItemsOf<IMeasurementFeature>(main);
    ASSERT_EQ(features.size(), 7u);
    // One entry for each feature in creation order; the null is the loose line. The pointers are
    // those of the loaded parts, since the originals live in another database.
    const IPickable* expected[7] = {la, lb, la, la, lb, nullptr, la};
    for (size_t i = 0; i < features.size(); ++i)
        EXPECT_EQ(features[i]->pickedItem, expected[i]) << i;
    EXPECT_EQ(FeatureValues(*features[0]), FeatureValues(*p1));
    EXPECT_EQ(FeatureValues(*features[5]), FeatureValues(*loose));
    EXPECT_TRUE(GetBoolProperty(*la, L"part_dimensions_suppression")) << "its box is measured";
    EXPECT_FALSE(GetBoolProperty(*lb, L"part_dimensions_suppression"));

    const std::vector<RPMeasurement*> items = MeasuredItemsOf<RPMeasurement>(main);
    // In creation order: the distance, the plane angle, the three-point angle, the point-to-line
    // distance, the rectangle, the attachment and the box.
    ASSERT_EQ(items.size(), 7u);
    const MMeasurementDistance* ld = items[0]->GetDistance();
    ASSERT_NE(ld, nullptr);
    EXPECT_EQ(ld->GetLabelName(), L"A");
    // The item keeps its own copies of the label's name and template, and both have to agree with
    // the drawing after a load.
    EXPECT_EQ(items[0]->name, L"A");
    EXPECT_EQ(items[0]->labelFormat, L"%l = %v");
    EXPECT_EQ(ld->GetLabelTemplate(), L"%l = %v");
    EXPECT_TRUE(ld->useX && !ld->useY && ld->useZ);
    EXPECT_EQ(ld->GetRoundOff(), 3);
    EXPECT_EQ(ld->GetPrecision(), 4);
    EXPECT_EQ(ld->toleranceType, ToleranceType::Bilateral);
    EXPECT_EQ(ld->upperTolerance, 0.25);
    EXPECT_EQ(ld->lowerTolerance, 0.5);
    EXPECT_EQ(ld->GetExtensionVectorFrom(), MPoint(1, 2, 3));
    EXPECT_EQ(ld->GetExtensionVectorTo(), MPoint(4, 5, 6));
    EXPECT_EQ(items[0]->GetAdvancedToleranceDesignation(), L"IT7");
    // Stub and feature are separate interfaces, so the cast is needed to compare them. Equal
    // pointers show that the drawing measures the loaded feature itself and not a copy.
    EXPECT_EQ(ld->GetStubFrom(), dynamic_cast<IMeasurementStub*>(features[0]));
    EXPECT_EQ(ld->GetStubTo(), dynamic_cast<IMeasurementStub*>(features[1]));
    EXPECT_EQ(items[0]->features[0], features[0]) << "the item lists what its drawing measures";
    // The distance is worked out from the loaded points and switches, so this compares the
    // combined result and not one stored field.
    EXPECT_DOUBLE_EQ(ld->GetValue(), d->GetValue());

    const auto* lp = dynamic_cast<const MMeasurementAnglePlaneToPlane*>(items[1]->GetDrawing());
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(lp->GetStoredCorner(), MPoint(0, 3, 0));
    EXPECT_NEAR(lp->GetAngleDegrees(), 90.0, 1e-9);
    const auto* l3 = dynamic_cast<const MMeasurementAngle3Points*>(items[2]->GetDrawing());
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(l3->GetCornerStub(), dynamic_cast<IMeasurementStub*>(features[2]));
    // The corner is checked on the drawing and again in the item's own slots, as the two are kept
    // separately.
    EXPECT_EQ(items[2]->features[2], features[2]);
    EXPECT_EQ(l3->GetLabelName(), L"");
    EXPECT_EQ(items[3]->kind, MeasurementKind::DistancePointToLine);
    // The line that lies on no part can still be measured, so the missing binding must not cost it
    // its place in the item.
    EXPECT_EQ(items[3]->features[1], features[5]);

    const RPMeasurement& drawing = *items[4];
    EXPECT_EQ(drawing.kind, MeasurementKind::DrawingRectangle);
    EXPECT_EQ(drawing.screenPoints, (std::vector<std::array<int32_t, 2>>{{10, 20}, {30, -40}}));
    EXPECT_EQ(drawing.brushSize, 5);
    EXPECT_EQ(drawing.brushColor, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(drawing.label, L"sketch");
    EXPECT_EQ(drawing.GetAdvancedToleranceDesignation(), L"D1");
    // Stops the test here if the view is absent, since the lines below read through the optional.
    ASSERT_TRUE(drawing.viewPoint.has_value());
    double angles[3] = {};
    drawing.viewPoint->GetAngles(angles[0], angles[1], angles[2]);
    EXPECT_EQ(std::vector<double>(angles, angles + 3), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(drawing.viewPoint->GetCenter(), MMPoint3d<double>(1, 2, 3));
    double window[6] = {}, drawnWindow[6] = {};
    drawing.viewPoint->GetViewWindow(window);
    drawnIn.GetViewWindow(drawnWindow);
    // Only the first four of the six numbers are compared, and with what the original view reports
    // rather than with the numbers once passed to it.
    EXPECT_EQ(std::vector<double>(window, window + 4), std::vector<double>(drawnWindow, drawnWindow + 4));
    const RPMeasurement& attachment = *items[5];
    EXPECT_TRUE(attachment.IsAttachment());
    EXPECT_EQ(attachment.attachmentPath, L"/data/notes.txt");
    // The x of 70000 comes back as 65535, the largest unsigned 16-bit value. It is held at the
    // limit; wrapping round would have given 4464. The y of 12 fits and is unchanged.
    EXPECT_EQ(attachment.screenPoints, (std::vector<std::array<int32_t, 2>>{{65535, 12}}));

    RPMeasurement& loadedBox = *items[6];
    const auto* lbox = dynamic_cast<MMeasurementBBox*>(loadedBox.GetDrawing());
    ASSERT_NE(lbox, nullptr);
    EXPECT_EQ(loadedBox.kind, MeasurementKind::BoundingBox);
    // The drawing's feature and the item's first slot have to be the same loaded object, as with
    // the distance above.
    EXPECT_EQ(lbox->GetBoxFeature(), features[6]);
    EXPECT_EQ(loadedBox.features[0], features[6]);
    EXPECT_EQ(lbox->GetAxisTemplate(2), L"W %v");
    EXPECT_EQ(lbox->GetAxisTemplate(1), L"");
    // The -1 in the middle has to survive next to real values, so the three numbers are stored
    // independently.
    EXPECT_EQ(loadedBox.boxRealLife, (std::array<int32_t, 3>{1000, -1, 2500}));
    EXPECT_EQ(loadedBox.boxDesignations[1], L"IT9");
    EXPECT_GT(loadedBox.extents[0], 0.0) << "the box is taken from the part";
    // The part is a cube, so its box has to be equally long in all three directions.
    EXPECT_EQ(loadedBox.extents[0], loadedBox.extents[1]);
    EXPECT_EQ(loadedBox.extents[0], loadedBox.extents[2]);
}

TEST_F(MeasurementProject, FeaturesTheContextLeavesOutAreInNeitherBlock)
{
    auto* kept = Feature(new RPMeasurementPoint({1, 2, 3}), a);
    Feature(new RPMeasurementPoint({9, 9, 9}), b);
    // Only part a and its point are listed. The point on b is in the same data set, so leaving it
    // out is the work of the context and not of the data set.
    const std::vector<IDataItem*> items{a, kept};
    PartListWriteContext context(items);
    ASSERT_TRUE(SaveTo(context, "part.corvan"));
    const std::string xml = HeaderText(sandbox, "part.corvan");
    EXPECT_EQ(Outline(xml, "AnnotationDependencies"),
              "AnnotationDependencies\n  Feature\n    FeatureID\n    VirtualCopyID\n");
    size_t points = 0;
    // Each search starts one character after the last hit, which steps past it and ends when no
    // further tag is found.
    for (size_t at = xml.find("<Point3D>"); at != std::string::npos; at = xml.find("<Point3D>", at + 1))
        ++points;
    EXPECT_EQ(points, 1u);
}

TEST_F(MeasurementProject, AFeatureOnSomethingNoReferenceNamesFailsTheSave)
{
    // A pickable object that is neither a part nor null, so the writer has no id to refer to it
    // by.
    struct Unnamed : IPickable {
        MStlBase* GetPickStl() override { return nullptr; }
    } unnamed;
    Feature(new RPMeasurementPoint({1, 2, 3}), &unnamed);
    ProjectFileWriteContext context(db);
    // The whole save is refused; writing the point without its binding would turn it into one that
    // lies on nothing.
    EXPECT_FALSE(SaveTo(context, "bad.corvan"));
}

// Files written by others: references that are missing or name nothing, a bounding box on
// something that is no part, names in the wrong case, and dependencies in the wrong order.
TEST_F(MeasurementProject, StrayOrMissingReferencesLoadWithoutBindings)
{
    // The base file is kept small, two points on one part and one distance between them, so that
    // each edit has a result that can be counted.
    auto* p1 = Feature(new RPMeasurementPoint({1, 2, 3}), a);
    auto* p2 = Feature(new RPMeasurementPoint({4, 5, 6}), a);
    Measure(MeasurementKind::DistancePointToPoint, p1, p2)->GetDrawing()->SetLabelName(L"B");
    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "plain.corvan"));
    std::string xml = HeaderText(sandbox, "plain.corvan");
    ASSERT_FALSE(xml.empty());

    // Describes one change to the saved text and what should remain after loading it. boundFirst
    // is only looked at if features were loaded at all.
    struct Edit {
        const char* what;
        std::regex pattern;
        const char* replacement;
        size_t measurements;
        size_t features;
        bool boundFirst; // the first feature lies on a part
    };
    // Patterns without brackets hit opening and closing tags alike, so the edited file stays well
    // formed. A misspelt measurement costs only itself and leaves two features; misspelt features
    // leave the measurement with empty slots. A VirtualCopyID ahead of its FeatureID has no
    // feature to apply to, and the proper one that follows still binds the point.
    const Edit edits[] = {
        {"no coordinate systems", std::regex("<CoordinateSystem(Annotation)?>[0-9]*</CoordinateSystem(Annotation)?>"),
         "", 1, 2, true},
        {"coordinate systems naming nothing",
         std::regex("<CoordinateSystemAnnotation>[0-9]*</CoordinateSystemAnnotation>"),
         "<CoordinateSystemAnnotation>999</CoordinateSystemAnnotation>", 1, 2, true},
        {"dependencies naming nothing", std::regex("<VirtualCopyID>[0-9]*</VirtualCopyID>"),
         "<VirtualCopyID>999</VirtualCopyID>", 1, 2, false},
        {"a part before any feature", std::regex("<AnnotationDependencies><Feature><FeatureID>"),
         "<AnnotationDependencies><Feature><VirtualCopyID>1</VirtualCopyID><FeatureID>", 1, 2, true},
        {"kinds in another case", std::regex("MeasurementDistancePointToPoint"), "measurementdistancepointtopoint", 0, 2,
         true},
        {"features in another case", std::regex("Point3D"), "point3d", 1, 0, false},
        {"no measurement elements at all", std::regex("<Measurement>.*</Measurement>"), "", 0, 2, true},
    };
    int n = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string edited = std::regex_replace(xml, edit.pattern, edit.replacement);
        // Makes sure the pattern matched something; otherwise the unchanged file would load and
        // the row would prove nothing.
        ASSERT_NE(edited, xml);
        const std::string name = "edited" + std::to_string(n++) + ".xml";
        projecttest::WriteBytes(sandbox.File(name), edited);
        // A new database for each row, so that items left from an earlier row cannot spoil the
        // counts.
        Database into;
        CorvanReadContext read(&into);
        CorvanSAXProjectFile loader;
        // Emptied before the load so that a message printed on failure belongs to this row.
        hvn::win::Prompter::ClearLog();
        const bool loaded = Load(read, loader, sandbox.WFile(name));
        const auto told = hvn::win::Prompter::Log();
        ASSERT_TRUE(loaded) << (told.empty() ? std::string() : hvn::win::WideToUtf8(told.back().text)) << "\n"
                            << edited.substr(0, 3000);
        const std::vector<RPMeasurement*> items = MeasuredItemsOf<RPMeasurement>(into.GetMainDataSet());
        const std::vector<IMeasurementFeature*> features = MeasuredItemsOf<IMeasurementFeature>(into.GetMainDataSet());
        EXPECT_EQ(items.size(), edit.measurements);
        EXPECT_EQ(features.size(), edit.features);
        // None of the edits touches the parts, so both have to arrive whatever happens to the
        // measurements.
        EXPECT_EQ(projecttest::PartsOf(into.GetMainDataSet()).size(), 2u);
        if (!features.empty())
            EXPECT_EQ(features[0]->pickedItem != nullptr, edit.boundFirst);
        if (!items.empty()) {
            EXPECT_EQ(items[0]->GetDrawing()->GetLabelName(), L"B");
            // The first slot is filled exactly when the points were loaded: a measurement without
            // its features stays, but measures nothing.
            EXPECT_EQ(items[0]->features[0] != nullptr, !features.empty());
        }
    }
}

// A box feature from a file written elsewhere stops its part drawing its own dimensions; a
// point feature on the other part does not.
TEST_F(MeasurementProject, ABoxFeatureReadOnAPartSuppressesItsDimensions)
{
    // The points lie on different parts, so the second part serves as the comparison that must
    // keep drawing its dimensions.
    Feature(new RPMeasurementPoint({1, 2, 3}), a);
    Feature(new RPMeasurementPoint({40, 2, 3}), b);
    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "box.corvan"));
    const std::string xml = HeaderText(sandbox, "box.corvan");
    // The first point's part also carries a box feature of id 900.
    std::string edited = std::regex_replace(
        xml, std::regex("<AnnotationDependencies><Feature><FeatureID>([0-9]+)</FeatureID><VirtualCopyID>([0-9]+)<"),
        "<AnnotationDependencies><Feature><FeatureID>900</FeatureID><VirtualCopyID>$2</VirtualCopyID></Feature>"
        "<Feature><FeatureID>$1</FeatureID><VirtualCopyID>$2<");
    // Only the first point gets the box in front of it. The file holds two Point3D elements, and
    // replacing both would create two features with the id 900.
    edited = std::regex_replace(edited, std::regex("<Point3D>"), "<BBoxFeature><id>900</id></BBoxFeature><Point3D>",
                                std::regex_constants::format_first_only);
    ASSERT_NE(edited.find("<BBoxFeature>"), std::string::npos);
    projecttest::WriteBytes(sandbox.File("box.xml"), edited);
    ASSERT_TRUE(LoadFrom("box.xml"));
    const std::vector<IMeasurementFeature*> features = MeasuredItemsOf<IMeasurementFeature>(target.GetMainDataSet());
    // The inserted box comes first, followed by the two original points, so index 1 shares the
    // box's part and index 2 lies on the other one.
    ASSERT_EQ(features.size(), 3u);
    ASSERT_EQ(features[0]->GetKind(), FeatureKind::BoundingBox);
    auto* boxed = dynamic_cast<Part*>(features[0]->pickedItem.get());
    auto* other = dynamic_cast<Part*>(features[2]->pickedItem.get());
    ASSERT_TRUE(boxed && other);
    EXPECT_NE(boxed, other);
    EXPECT_EQ(features[1]->pickedItem, boxed);
    // The suppression is set while reading; the saved parts did not carry it, since no box existed
    // when the file was written.
    EXPECT_TRUE(GetBoolProperty(*boxed, L"part_dimensions_suppression"));
    EXPECT_FALSE(GetBoolProperty(*other, L"part_dimensions_suppression"));
}

} // namespace

namespace {

// Calipers between two circles and between a circle and a line, taking the farthest and the
// nearest points: each comes back as its kind with its type and its value.
TEST_F(MeasurementProject, CalipersComeBackWithTheirKindAndType)
{
    // The circles have radius 5 and centres 30 apart, so their near and far gaps are 20 and 40.
    // From the left circle to the line at x = 50 they are 45 and 55, so the two calipers cannot
    // agree by accident.
    auto* left = Feature(new RPMeasurementArc(MakeCircle({0, 0, 0}, {0, 0, 1}, 5)), a);
    auto* right = Feature(new RPMeasurementArc(MakeCircle({30, 0, 0}, {0, 0, 1}, 5)), b);
    auto* line = Feature(new RPMeasurementLine(MMLine({50, -10, 0}, {50, 10, 0})), b);
    RPMeasurement* across = Measure(MeasurementKind::DistanceCaliperArcToArc, left, right);
    // Only this caliper gets a type of its own. The other keeps the one it was made with, which is
    // expected as 1 below.
    dynamic_cast<MMeasurementDistanceCaliper*>(across->GetDrawing())->caliperType = 2;
    RPMeasurement* toLine = Measure(MeasurementKind::DistanceCaliperArcToLine, left, line);
    // Taken before the save, so the loaded calipers are compared with the originals and not with
    // numbers worked out by hand.
    const double values[2] = {across->GetDistance()->GetValue(),
                              toLine->GetDistance()->GetValue()};

    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "c.corvan"));
    ASSERT_TRUE(LoadFrom("c.corvan"));
    const std::vector<RPMeasurement*> items = MeasuredItemsOf<RPMeasurement>(target.GetMainDataSet());
    ASSERT_EQ(items.size(), 2u);
    const MeasurementKind kinds[2] = {MeasurementKind::DistanceCaliperArcToArc,
                                      MeasurementKind::DistanceCaliperArcToLine};
    const int32_t types[2] = {2, 1};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i]->kind, kinds[i]) << i;
        const auto* caliper = dynamic_cast<const MMeasurementDistanceCaliper*>(items[i]->GetDrawing());
        ASSERT_NE(caliper, nullptr) << i;
        EXPECT_EQ(caliper->caliperType, types[i]) << i;
        EXPECT_NEAR(caliper->GetValue(), values[i], 1e-9) << i;
    }
    // If both calipers had the same value, the comparison in the loop could not notice that they
    // had been swapped.
    EXPECT_NE(values[0], values[1]);
}

// A part's name tag is made from its part by the tag switches, not kept in the project: a
// reopened project with the switches on shows one tag per part, with them off none, and no
// stray anchor point comes back; a plain text beside it is kept.
TEST_F(MeasurementProject, ANameTagIsMadeAgainAfterALoadNotReadBackAsASecondLabel)
{
    MeasurementsManager manager(db);
    // The tag switches are shared by the whole program. They are turned on for making the tag and
    // put back straight afterwards, so the save runs with the defaults.
    GetPartTagDisplay() = PartTagDisplay{false, true, false};
    // The tag brings an anchor point of its own into the data set, and that point must not turn up
    // after a load either.
    ASSERT_NE(manager.AddNameTag(*b), nullptr);
    auto* note = new RPAnnotationText();
    // The text object has to be created before GetText can be used on the next line.
    note->CreateTextObject(Feature(new RPMeasurementPoint({1, 1, 1}), a));
    note->GetText()->SetLabelTemplate(L"note");
    db->MoveItemToDataSet(set, note, false);
    GetPartTagDisplay() = PartTagDisplay{};

    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "t.corvan"));
    for (bool switchesOn : {false, true}) {
        // The target is used for both rounds, so without this the second round would also count
        // the items of the first.
        target.Clear();
        ASSERT_TRUE(LoadFrom("t.corvan")) << switchesOn;
        MeasurementsManager reopened(&target);
        GetPartTagDisplay() = PartTagDisplay{false, switchesOn, false};
        // The tags are made by this call and not by the load, so the switches have to be set
        // before it; they are put back before the counting starts.
        reopened.RebuildTagNames(switchesOn);
        GetPartTagDisplay() = PartTagDisplay{};
        size_t tags = 0, texts = 0;
        for (RPAnnotationText* text : MeasuredItemsOf<RPAnnotationText>(target.GetMainDataSet())) {
            // The conditional picks which of the two counters goes up, so a text counts either as
            // a tag or as a plain text.
            ++(text->IsNameTag() ? tags : texts);
            if (!text->IsNameTag()) {
                ASSERT_NE(text->GetText(), nullptr);
                EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"note");
            }
        }
        EXPECT_EQ(texts, 1u) << switchesOn;
        // Only b had a tag when the project was saved, yet two are expected, because the tags are
        // made anew for both parts.
        EXPECT_EQ(tags, switchesOn ? 2u : 0u) << "one per part: " << switchesOn;
        const size_t points = MeasuredItemsOf<RPMeasurementPoint>(target.GetMainDataSet()).size();
        EXPECT_EQ(points, switchesOn ? 3u : 1u) << "the note's point and the new tags' anchors";
    }
}

// A quarter of the circle of radius 50 about (100, 100, 0), and a ball of radius 4.
RPMeasurementArc* QuarterArc()
{
    // A full circle is made first and then cut to a quarter by its ends. Both ends lie 50 from the
    // centre, at (150, 100, 0) and (100, 150, 0).
    MMArc quarter = MakeCircle({100, 100, 0}, {0, 0, 1}, 50);
    quarter.SetStart({150, 100, 0});
    quarter.SetEnd({100, 150, 0});
    return new RPMeasurementArc(quarter);
}

RPMeasurementSphere* Ball()
{
    MMSphere ball;
    ball.centre = MMPoint3d<double>(5, 5, 5);
    ball.radius = 4;
    return new RPMeasurementSphere(ball);
}

// The radius kinds with their display flags, and texts: one fixed on the screen in a font
// of its own, one in the default font. The fixed point is the text's own point, written
// inside its "FixedPoint" after the reference of the same name, and lies in no data set.
TEST_F(MeasurementProject, RadiiAndTextsComeBackWithTheirFlagsPointsAndFonts)
{
    auto* arc = Feature(QuarterArc(), a);
    auto* sphere = Feature(Ball(), b);
    // These three points lie on the circle of radius 10 about the origin, which gives the radius
    // expected after loading.
    auto* r1 = Feature(new RPMeasurementPoint({10, 0, 0}), a);
    auto* r2 = Feature(new RPMeasurementPoint({0, 10, 0}), a);
    auto* r3 = Feature(new RPMeasurementPoint({-10, 0, 0}), a);
    auto* anchor = Feature(new RPMeasurementPoint({1, 2, 3}), a);

    auto* onArc = Measure(MeasurementKind::RadiusArc, arc, nullptr)->GetDrawing();
    auto* arcRadius = dynamic_cast<MMeasurementRadius*>(onArc);
    ASSERT_NE(arcRadius, nullptr);
    // Two flags are turned off and two on, so a reader that set them all alike would fail.
    arcRadius->showAsDiameter = false;
    arcRadius->useExtensionLines = false;
    arcRadius->textInsideCircle = true;
    arcRadius->useShelfForText = true;
    arcRadius->SetExtensionVector({3, 4, 0});
    Measure(MeasurementKind::RadiusSphere, sphere, nullptr);
    auto* three = dynamic_cast<MMeasurementRadius3Points*>(Measure(MeasurementKind::Radius3Points, r1, r2, r3)->GetDrawing());
    ASSERT_NE(three, nullptr);
    three->closed = true;

    // The fixed text uses the anchor as its measured feature and also has a fixed place at (40,
    // 50, 0), so both points have to be kept apart in the file.
    auto* fixedText = new RPAnnotationText();
    fixedText->CreateTextObject(anchor);
    fixedText->SetText(L"two\nlines");
    const MPoint at(40, 50, 0);
    fixedText->SetFixedPoint(&at);
    // Starts from the default font and changes only the face name, so the name is what tells this
    // text's font from the other's.
    MFontMillimeters courier = RPParametersAnnotations::Shared().GetDefaultFont();
    LOGFONTW lf = courier.GetLogFont();
    MLogFont::SetFaceName(lf, L"Courier");
    courier.SetLogFont(lf);
    fixedText->SetOwnFont(courier);
    db->MoveItemToDataSet(set, fixedText, false);
    auto* plainText = new RPAnnotationText();
    // The second text hangs on the same anchor, so the anchor has to be stored once and referred
    // to twice.
    plainText->CreateTextObject(anchor);
    plainText->SetText(L"");
    db->MoveItemToDataSet(set, plainText, false);

    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "r.corvan"));
    const std::string xml = HeaderText(sandbox, "r.corvan");
    const std::string lint = projecttest::XmlLint("--noout " + sandbox.File("r.corvan.xml"));
    EXPECT_TRUE(lint.empty() || lint == "missing") << lint;
    const std::string text = Outline(xml, "AnnotationText");
    // The first match is the reference, which holds only an id. The second FixedPoint in the
    // expected text has children: it is the point itself.
    const size_t reference = text.find("  FixedPoint\n");
    ASSERT_NE(reference, std::string::npos) << text;
    const std::string after = text.substr(reference);
    EXPECT_EQ(after.substr(0, after.find("  Font\n")),
              "  FixedPoint\n  TextColor\n  Width\n  Height\n"
              "  FixedPoint\n    id\n    CoordinateSystem\n    Point\n")
        << text;
    EXPECT_NE(after.find("  Font\n"), std::string::npos) << text;

    ASSERT_TRUE(LoadFrom("r.corvan"));
    DataSet* main = target.GetMainDataSet();
    // Six are the arc, the sphere, the three radius points and the anchor. A seventh would mean
    // that the fixed point had slipped into the data set.
    EXPECT_EQ(MeasuredItemsOf<IMeasurementFeature>(main).size(), 6u) << "the fixed point is the text's alone";
    const std::vector<RPMeasurement*> items = MeasuredItemsOf<RPMeasurement>(main);
    // Three radii and two texts: annotation texts are measurements by type, so they are in this
    // list, after the radii.
    ASSERT_EQ(items.size(), 5u);
    const MeasurementKind kinds[3] = {MeasurementKind::RadiusArc, MeasurementKind::RadiusSphere,
                                      MeasurementKind::Radius3Points};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->kind, kinds[i]) << i;
        ASSERT_NE(dynamic_cast<MMeasurementRadius*>(items[i]->GetDrawing()), nullptr) << i;
    }
    const auto* backArc = dynamic_cast<MMeasurementRadius*>(items[0]->GetDrawing());
    EXPECT_FALSE(backArc->showAsDiameter);
    EXPECT_FALSE(backArc->useExtensionLines);
    EXPECT_TRUE(backArc->textInsideCircle && backArc->useShelfForText);
    EXPECT_EQ(backArc->GetExtensionVector(), MPoint(3, 4, 0));
    EXPECT_DOUBLE_EQ(backArc->GetRadius(), 50.0);
    EXPECT_DOUBLE_EQ(dynamic_cast<MMeasurementRadius*>(items[1]->GetDrawing())->GetRadius(), 4.0);
    const auto* backThree = dynamic_cast<MMeasurementRadius3Points*>(items[2]->GetDrawing());
    ASSERT_NE(backThree, nullptr);
    EXPECT_TRUE(backThree->closed);
    ASSERT_NE(backThree->GetCornerStub(), nullptr);
    // The corner stub of a three-point radius is its third point, so it has to give (-10, 0, 0).
    const auto* third = dynamic_cast<const IMeasurementPoint*>(backThree->GetCornerStub());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetPoint(), MPoint(-10, 0, 0));
    // The radius is calculated from three points, so a small tolerance is allowed here, unlike for
    // the arc and the sphere.
    EXPECT_NEAR(backThree->GetRadius(), 10.0, 1e-9);

    auto* fixedBack = dynamic_cast<RPAnnotationText*>(items[3]);
    auto* plainBack = dynamic_cast<RPAnnotationText*>(items[4]);
    ASSERT_TRUE(fixedBack && plainBack);
    ASSERT_TRUE(fixedBack->GetText() && plainBack->GetText());
    EXPECT_EQ(fixedBack->GetText()->GetLabelTemplate(), L"two\nlines");
    EXPECT_EQ(fixedBack->label, L"two\nlines");
    ASSERT_NE(fixedBack->GetFixedPointItem(), nullptr);
    // The drawing and the item have to refer to one and the same point, otherwise moving one would
    // leave the other behind.
    EXPECT_EQ(fixedBack->GetText()->GetFixedPoint(), dynamic_cast<IMeasurementPoint*>(fixedBack->GetFixedPointItem()));
    EXPECT_EQ(fixedBack->GetText()->GetFixedPoint()->GetPoint(), at);
    ASSERT_NE(fixedBack->GetText()->GetLabelFont(), nullptr);
    EXPECT_EQ(std::wstring(fixedBack->GetText()->GetLabelFont()->GetLogFont().lfFaceName), L"Courier");
    // The slot is tested before it is followed, so a lost anchor ends in a failed check and not in
    // a crash.
    const auto* anchored = dynamic_cast<const Part*>(fixedBack->features[0] ? fixedBack->features[0]->pickedItem.get() : nullptr);
    ASSERT_NE(anchored, nullptr);
    EXPECT_EQ(anchored->GetName(), L"a.stl");
    EXPECT_EQ(plainBack->GetText()->GetLabelTemplate(), L"");
    EXPECT_FALSE(plainBack->HasFixedPoint());
    EXPECT_EQ(plainBack->features[0], fixedBack->features[0]) << "both hang on the one anchor";
    ASSERT_NE(plainBack->GetText()->GetLabelFont(), nullptr) << "the default font, written as its own";
    EXPECT_EQ(std::wstring(plainBack->GetText()->GetLabelFont()->GetLogFont().lfFaceName),
              std::wstring(RPParametersAnnotations::Shared().GetDefaultFont().GetLogFont().lfFaceName));

    // A file in which a distance names the text's own point: the point goes with its text,
    // so the distance does not get it.
    std::smatch own;
    // Matches only the FixedPoint that contains an id element. The reference of the same name has
    // the number directly inside it and is passed over, so the captured id is that of the text's
    // own point.
    ASSERT_TRUE(std::regex_search(xml, own, std::regex("<FixedPoint><id>([0-9]+)</id>")));
    // The added distance names the fixed point at both ends and goes in just before the end of the
    // objects, so it is read after the text that owns the point.
    const std::string stray = "<Measurement><MeasurementDistancePointToPoint><id>9999</id><StubFrom>" + own[1].str() +
                              "</StubFrom><StubTo>" + own[1].str() + "</StubTo></MeasurementDistancePointToPoint>"
                              "</Measurement></Objects>";
    projecttest::WriteBytes(sandbox.File("stray.xml"),
                            std::regex_replace(xml, std::regex("</Objects>"), stray, std::regex_constants::format_first_only));
    Database into;
    CorvanReadContext read(&into);
    CorvanSAXProjectFile loader;
    ASSERT_TRUE(Load(read, loader, sandbox.WFile("stray.xml")));
    const std::vector<RPMeasurement*> strayItems = MeasuredItemsOf<RPMeasurement>(into.GetMainDataSet());
    // The five items from before plus the added distance, which is kept although neither of its
    // ends can be found.
    ASSERT_EQ(strayItems.size(), 6u);
    // The text still has its point, so the later reference has not taken it away.
    EXPECT_NE(dynamic_cast<RPAnnotationText*>(strayItems[3])->GetText()->GetFixedPoint(), nullptr);
    ASSERT_EQ(strayItems[5]->kind, MeasurementKind::DistancePointToPoint);
    EXPECT_EQ(strayItems[5]->GetDrawing()->GetStubFrom(), nullptr);
    EXPECT_EQ(strayItems[5]->features[0], nullptr);
}

// Each kind that measures comes back as itself on the same features in the same slots,
// measuring the same.
TEST_F(MeasurementProject, EveryKindComesBackAsItselfOnItsFeatures)
{
    // The features cover each shape the rows below need and are spread over both parts. They are
    // held by their common interface so that one table can list them.
    IMeasurementFeature* p1 = Feature(new RPMeasurementPoint({1, 2, 3}), a);
    IMeasurementFeature* p2 = Feature(new RPMeasurementPoint({40, 5, 6}), b);
    IMeasurementFeature* p3 = Feature(new RPMeasurementPoint({10, -4, 0}), a);
    IMeasurementFeature* line = Feature(new RPMeasurementLine(MMLine({0, 0, 5}, {0, 9, 5})), a);
    IMeasurementFeature* cylinder = Feature(new RPMeasurementCylinder(MMCylinder(MMLine({3, 0, 0}, {3, 9, 9}), 2)), b);
    IMeasurementFeature* floor = Feature(new RPMeasurementPlane(MMPlane({0, 0, 0}, {0, 0, 1})), a);
    // Floor and roof are parallel and 7 apart, which gives the plane distance a definite value.
    // The slope's normal (1, 0, 1) stands at 45 degrees to the floor's, so the angle is neither 0
    // nor 90.
    IMeasurementFeature* roof = Feature(new RPMeasurementPlane(MMPlane({0, 0, 7}, {0, 0, 1})), b);
    IMeasurementFeature* slope = Feature(new RPMeasurementPlane(MMPlane({0, 0, 0}, {1, 0, 1})), b);
    IMeasurementFeature* arc = Feature(QuarterArc(), a);
    IMeasurementFeature* sphere = Feature(Ball(), b);
    // Listed in the order in which the features entered the data set, because the lookup after
    // loading goes by position.
    const std::vector<IMeasurementFeature*> made{p1, p2, p3, line, cylinder, floor, roof, slope, arc, sphere};

    // Slots a kind does not use are null and have to come back null. The cylinder also stands in
    // the place of a line in three of the rows.
    const struct {
        MeasurementKind kind;
        IMeasurementFeature *first, *second, *third;
    } rows[] = {
        {MeasurementKind::DistanceLineToLine, line, cylinder, nullptr},
        {MeasurementKind::DistanceLineToPlane, line, floor, nullptr},
        {MeasurementKind::DistancePlaneToPlane, floor, roof, nullptr},
        {MeasurementKind::DistancePointToLine, p2, line, nullptr},
        {MeasurementKind::DistancePointToPlane, p2, floor, nullptr},
        {MeasurementKind::DistancePointToPoint, p1, p2, nullptr},
        {MeasurementKind::AngleLineToLine, line, cylinder, nullptr},
        {MeasurementKind::AngleLineToPlane, cylinder, floor, nullptr},
        {MeasurementKind::AnglePlaneToPlane, floor, slope, nullptr},
        {MeasurementKind::Angle3Points, p1, p2, p3},
        {MeasurementKind::RadiusArc, arc, nullptr, nullptr},
        {MeasurementKind::RadiusSphere, sphere, nullptr, nullptr},
        {MeasurementKind::Radius3Points, p1, p2, p3},
    };
    std::vector<double> values;
    for (const auto& row : rows) {
        RPMeasurement* item = Measure(row.kind, row.first, row.second, row.third);
        ASSERT_NE(item->GetDrawing(), nullptr) << MeasurementTypeName(row.kind);
        values.push_back(dynamic_cast<MMeasurement*>(item->GetDrawing())->GetValue());
        // An infinite or undefined value could not be compared after the load, so the features
        // have to suit the kind from the start.
        EXPECT_TRUE(std::isfinite(values.back())) << MeasurementTypeName(row.kind);
    }

    ProjectFileWriteContext context(db);
    ASSERT_TRUE(SaveTo(context, "kinds.corvan"));
    ASSERT_TRUE(LoadFrom("kinds.corvan"));
    DataSet* main = target.GetMainDataSet();
    const std::vector<IMeasurementFeature*> features = MeasuredItemsOf<IMeasurementFeature>(main);
    ASSERT_EQ(features.size(), made.size());
    // Finds the loaded counterpart of an original by its position in the list. A null source
    // matches none of the entries and gives null, so unused slots can be checked in the same way.
    const auto loaded = [&](const IMeasurementFeature* source) -> IMeasurementFeature* {
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == source)
                return features[i];
        return nullptr;
    };
    // Checked before the measurements, since a feature that came back changed would also explain a
    // wrong value further down.
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(FeatureValues(*features[i]), FeatureValues(*made[i])) << i;
    const std::vector<RPMeasurement*> items = MeasuredItemsOf<RPMeasurement>(main);
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(hvn::win::WideToUtf8(MeasurementTypeName(row.kind)));
        EXPECT_EQ(items[i]->kind, row.kind);
        const auto* m = dynamic_cast<const MMeasurement*>(items[i]->GetDrawing());
        ASSERT_NE(m, nullptr);
        // The value is worked out afresh from the loaded features, so a tiny difference is
        // tolerated, while the slots below have to match exactly.
        EXPECT_NEAR(m->GetValue(), values[i], 1e-9);
        EXPECT_EQ(items[i]->features[0], loaded(row.first));
        EXPECT_EQ(items[i]->features[1], loaded(row.second));
        EXPECT_EQ(items[i]->features[2], loaded(row.third));
    }
}

} // namespace
