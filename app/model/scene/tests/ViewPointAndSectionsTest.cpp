/*
 * Checks a view's angles, window and projection, then the section settings kept as a property of a
 * data set. The view tests set one thing at a time and compare angles, window limits or matrix
 * entries with values worked out by hand. The section tests build SectionData with and without
 * preferences, find or create it on a data set, write it to XML, and read XML back through a
 * handler pushed on the reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "SaxTestSupport.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"

using namespace CorvanCore;

namespace {

void ExpectAngles(const ViewPoint& vp, double a1, double a2, double a3)
{
    double x, y, z;
    vp.GetAngles(x, y, z);
    EXPECT_DOUBLE_EQ(x, a1);
    EXPECT_DOUBLE_EQ(y, a2);
    EXPECT_DOUBLE_EQ(z, a3);
}

void ExpectWindow(const ViewPoint& vp, double x0, double x1, double y0, double y1)
{
    double w[6];
    // Six values are filled; the first four, the x and y limits, are compared.
    vp.GetViewWindow(w);
    EXPECT_DOUBLE_EQ(w[0], x0);
    EXPECT_DOUBLE_EQ(w[1], x1);
    EXPECT_DOUBLE_EQ(w[2], y0);
    EXPECT_DOUBLE_EQ(w[3], y1);
}

} // namespace

TEST(ViewPoint, AnglesAndStandardViews)
{
    ViewPoint vp;
    EXPECT_EQ(vp.GetStandardView(), 7);
    ExpectAngles(vp, 290, 0, 30);

    // -90 + 360 is 270; 450 and 720 leave remainders of 90 and 0. Only one turn is added to a
    // negative angle, so -400 below stays negative at -40.
    vp.SetAngles(-90, 450, 720);
    ExpectAngles(vp, 270, 90, 0);
    double p[3];
    vp.GetPreviousAngles(p[0], p[1], p[2]);
    EXPECT_DOUBLE_EQ(p[0], 290);
    vp.SetAngles(-400, 0, 0); // 360 once, then the remainder
    ExpectAngles(vp, -40, 0, 0);
    vp.SwapWithPreviousAngles();
    ExpectAngles(vp, 270, 90, 0);

    const struct {
        int32_t code;
        double a[3];
    } table[] = {{1, {270, 0, 0}},    {2, {90, 180, 0}},   {3, {270, 0, 90}},   {4, {270, 0, 270}},  {5, {0, 0, 0}},
                 {6, {0, 180, 0}},    {7, {290, 0, 30}},   {8, {290, 0, 330}},  {9, {240, 0, 330}},  {10, {240, 0, 30}},
                 {11, {290, 0, 210}}, {12, {290, 0, 150}}, {13, {240, 0, 210}}, {14, {240, 0, 150}}};
    for (const auto& row : table) {
        vp.SetStandardView(row.code);
        ExpectAngles(vp, row.a[0], row.a[1], row.a[2]);
        EXPECT_EQ(vp.GetStandardView(), row.code);
    }
    vp.SetStandardView(99); // unknown codes leave the angles
    EXPECT_EQ(vp.GetStandardView(), 14);
    // A difference of 1e-9 degrees is enough to match no standard view, which is reported as 0.
    vp.SetAngles(240, 0, 150 + 1e-9);
    EXPECT_EQ(vp.GetStandardView(), 0);

    // The rotation turns the scene about the centre: the centre stays, z turns first.
    vp.SetAngles(0, 0, 90);
    vp.SetCenter(MMPoint3d<double>(10, 20, 30));
    MMPoint3d<double> out;
    vp.GetRotationMatrix().Transform(out, MMPoint3d<double>(10, 20, 30), false);
    EXPECT_NEAR(out.x, 10, 1e-9);
    EXPECT_NEAR(out.y, 20, 1e-9);
    // One unit along x from the centre becomes one unit along y after a quarter turn: (11, 20)
    // goes to (10, 21).
    vp.GetRotationMatrix().Transform(out, MMPoint3d<double>(11, 20, 30), false);
    EXPECT_NEAR(out.x, 10, 1e-9);
    EXPECT_NEAR(out.y, 21, 1e-9);
}

TEST(ViewPoint, WindowAndProjection)
{
    ViewPoint vp;
    EXPECT_FALSE(vp.IsProjectionValid());
    EXPECT_TRUE(vp.GetProjectionMatrix().IsIdentity());

    // The window is made square about its centre: 2 by 1 is widened to 6 by 6, and the 100 by 50
    // one below takes its longer side.
    vp.SetViewWindow(11, 20.5, 9, 19.5); // 2 by 1 about (10, 20), given in any order
    ExpectWindow(vp, 7, 13, 17, 23);
    vp.SetViewWindow(0, 0, 100, 50);
    ExpectWindow(vp, 0, 100, -25, 75);
    // Half the size about the same centre (50, 25), so 25 units remain on each side of it.
    vp.Zoom(0.5);
    ExpectWindow(vp, 25, 75, 0, 50);
    vp.RestorePreviousWindow();
    ExpectWindow(vp, 0, 100, -25, 75);
    vp.FitBox(IntegerBox(0, 30, 0, 40, 0, 0));
    ExpectWindow(vp, -10, 40, -5, 45);

    // Viewport 200 x 100: the smaller scale for both axes, y flipped, the window centre in
    // the middle of the viewport.
    vp.SetViewWindow(0, 0, 100, 100);
    vp.SetViewportRect(10, 20, 200, 100);
    ASSERT_TRUE(vp.IsProjectionValid());
    const MMTransformMatrix& p = vp.GetProjectionMatrix();
    // 200/100 in x and 100/100 in y give the smaller scale 1. The window centre (50, 50) lands on
    // the viewport centre (110, 70): 50 + 60 = 110 and, with y flipped, -50 + 120 = 70.
    EXPECT_DOUBLE_EQ(p.At(0, 0), 1);
    EXPECT_DOUBLE_EQ(p.At(1, 1), -1);
    EXPECT_DOUBLE_EQ(p.At(2, 2), 1); // no depth range: |sx|
    EXPECT_DOUBLE_EQ(p.At(0, 3), 10 + 100 - 50);
    EXPECT_DOUBLE_EQ(p.At(1, 3), 20 + 50 + 50);
    vp.SetDepthRange(-10, 30);
    // The depth range of 40 is spread over the viewport width of 200, a scale of 5; with the shift
    // of -50, depths -10 and 30 go to -100 and 100.
    EXPECT_DOUBLE_EQ(vp.GetProjectionMatrix().At(2, 2), 200.0 / 40);
    EXPECT_DOUBLE_EQ(vp.GetProjectionMatrix().At(2, 3), -0.5 * 200 * 20 / 40);
    vp.SetAngles(0, 0, 0);
    MMTransformMatrix view;
    vp.GetViewMatrix(view);
    EXPECT_DOUBLE_EQ(view.At(0, 3), p.At(0, 3));
}

TEST(SectionData, DefaultsFromPreferencesAndAccessor)
{
    {
        // Built before the preferences object below exists, which is why it has its own block: it
        // shows the built-in values.
        SectionData plain;
        EXPECT_EQ(plain.ActiveSection, -1);
        EXPECT_EQ(plain.sections[5].Step, 10000);
        EXPECT_EQ(plain.sections[0].Color, MColor(-1, -1, -1, -1));
    }
    saxtest::MapPreferences prefs;
    prefs.values[L"View/Section|step0"] = int32_t(5000);
    prefs.values[L"View/Section|step5"] = int32_t(70000);
    // Step names count from 0 and colour names from 1, so section2 sets the colour of sections[1].
    prefs.values[L"Visualisation/Colors/Other|section2"] = MColor(0, 1, 0, 1);
    SectionData d;
    EXPECT_EQ(d.sections[0].Step, 5000);
    EXPECT_EQ(d.sections[1].Step, 10000);
    EXPECT_EQ(d.sections[5].Step, 70000);
    EXPECT_EQ(d.sections[1].Color, MColor(0, 1, 0, 1));
    EXPECT_EQ(d.sections[2].NormalVector, MMPoint3d<double>(0, 0, 1));
    EXPECT_EQ(d.sections[4].NormalVector, MMPoint3d<double>(0, 1, 0));
    EXPECT_EQ(d.sections[5].NormalVector, MMPoint3d<double>(0, 0, 0));
    EXPECT_EQ(d.sections[5].Color, MColor(-1, -1, -1, -1));
    for (const SectionParameters& s : d.sections)
        EXPECT_FALSE(s.Enable);

    DataSet set;
    SectionData* made = GetOrCreateSectionData(set);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetOrCreateSectionData(set), made);
    // Never copied with the data set's properties.
    PropertyCollection copy(set);
    EXPECT_EQ(copy.GetProperty(L"Sections"), nullptr);
    DataSet wrapped;
    auto* inside = new SectionData();
    wrapped.SetProperty(L"Sections", new PropertyDeepCopy<SectionData>(inside));
    EXPECT_EQ(GetOrCreateSectionData(wrapped), inside);
    DataSet foreign;
    foreign.SetProperty(L"Sections", new SimplePropertyValue<int32_t>(3));
    // A property of another type under the same name is left in place, and the caller gets null
    // instead of a new object.
    EXPECT_EQ(GetOrCreateSectionData(foreign), nullptr);
    EXPECT_NE(dynamic_cast<SimplePropertyValue<int32_t>*>(foreign.GetProperty(L"Sections")), nullptr);
}

TEST(SectionData, ElementsWrittenAndRead)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("s.xml");
    SectionData d;
    d.ActiveSection = 2;
    d.SolidSections = true;
    d.sections[0].Enable = true;
    // The smallest int32_t is written as a difference because the literal 2147483648 does not fit
    // an int, so negating it would not give an int either.
    d.sections[0].Position = -2147483647 - 1;
    d.sections[0].Color = MColor(0.5f, 0.25f, 1, 1);
    ASSERT_TRUE(saxtest::WriteXml(file, [&d](MSAXWriter& w) {
        MSAXTagWriter tag(w, L"Sections");
        return SAXSectionData(&d).Write(w);
    }));
    const std::string text = saxtest::ReadText(file);
    EXPECT_NE(text.find("<Sections><ActiveSection>2</ActiveSection><SectionsOnly>false</SectionsOnly>"
                        "<SolidSections>true</SolidSections><SliceOnly>false</SliceOnly><List><Item>"
                        "<Enable>true</Enable><FlipFront>false</FlipFront><HideFront>false</HideFront>"
                        "<Position>-2147483648</Position><SliderMax>0</SliderMax><SliderMin>0</SliderMin>"
                        "<Step>10000</Step><Color>0.5 0.25 1 1</Color><NormalVector>1 0 0</NormalVector></Item>"),
              std::string::npos)
        << text;

    const auto read = [&file](const std::string& body) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the reader opens it.
        std::ofstream(file) << "<?xml version=\"1.0\"?><P><Sections>" << body << "</Sections></P>";
        auto data = std::make_unique<SectionData>();
        saxtest::Root root(L"Sections", [&data](MSAXReader& r) { r.PushTagHandlerHelper(new SAXSectionData(data.get())); });
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
        return data;
    };
    // Three items fill sections 1 to 3; the others keep their built values.
    auto three = read("<SliceOnly>1</SliceOnly><List><Item><Step>1</Step></Item><Item><Step>2</Step></Item>"
                      "<Item><Step>3</Step><Color>255</Color></Item></List>");
    EXPECT_TRUE(three->SliceOnly);
    EXPECT_EQ(three->sections[0].Step, 1);
    EXPECT_EQ(three->sections[2].Step, 3);
    // A single integer is read as packed bytes with red lowest: 255 gives red 1 and leaves the
    // others, alpha included, at 0.
    EXPECT_EQ(three->sections[2].Color, MColor(1, 0, 0, 0));
    EXPECT_EQ(three->sections[3].Step, 10000);
    // A seventh item is declined; an item outside "List" too.
    std::string seven = "<List>";
    // Item i carries position i, so a seventh item or the 99 written over one of the six sections
    // would show.
    for (int i = 1; i <= 7; ++i)
        seven += "<Item><Position>" + std::to_string(i) + "</Position></Item>";
    seven += "</List><Item><Position>99</Position></Item>";
    auto declined = read(seven);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(declined->sections[i].Position, i + 1);
}
