/*
 * Checks the display materials of parts and machines: their defaults, the rules for view mode and
 * transparency, the XML element and the undo record. The XML tests write a material to a temporary
 * file, or put a handmade body there, and read it into a fresh material. Preferences are installed
 * for one block only and supply other defaults while they exist. The undo record is narrower than
 * the XML element, since it carries colours without the view mode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "SaxTestSupport.h"
#include "common/files/MFileMemory.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/UndoPersist.h"

using namespace CorvanCore;
using MachineLayer::MachineMaterial;

namespace {

MColor Diffuse(const MMaterial& m)
{
    MColor c;
    m.GetDiffuse(c.red, c.green, c.blue, c.alpha);
    return c;
}

// The element "Material" written by the material, read back into a fresh one.
struct MaterialFile {
    // Must stay ahead of the file name, whose initialiser asks the directory for a path.
    saxtest::TempDir dir;
    std::string file = dir.File("m.xml");
    std::string text;

    // The assertion leaves only this helper when writing fails. The test goes on with an empty
    // text, which its own search then reports.
    void Write(const Material& m)
    {
        ASSERT_TRUE(saxtest::WriteXml(file, [&m](MSAXWriter& w) {
            MSAXTagWriter tag(w, L"Material");
            return m.Write(w);
        }));
        text = saxtest::ReadText(file);
    }
    void WriteText(const std::string& body)
    {
        // The stream is a temporary and closes at the end of the statement, so the text is
        // completely on disk before Read opens the file.
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><Material>" << body << "</Material></P>";
    }
    void Read(Material& m)
    {
        // The material handles its own element: the root pushes it as the tag handler when
        // "Material" begins.
        saxtest::Root root(L"Material", [&m](MSAXReader& r) { r.PushTagHandler(&m); });
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
    }
};

} // namespace

// A new material takes its defaults from the preferences if there are any, and otherwise uses
// fixed ones. The first line requires that no preferences are installed, because the expected
// values would not hold with them.
TEST(Material, DefaultsWithAndWithoutPreferences)
{
    ASSERT_EQ(IPreferences::GetInstance(), nullptr);
    PartMaterial plain;
    EXPECT_EQ(plain.GetViewMode(), 2);
    EXPECT_FALSE(plain.IsViewModeLocked());
    EXPECT_EQ(plain.GetColors(), MMaterial());
    EXPECT_FALSE(plain.GetSmoothShading());
    EXPECT_TRUE(plain.GetShowMeshColors());
    EXPECT_FLOAT_EQ(plain.GetTransparency(), 0.5f);
    EXPECT_EQ(PartMaterial::GetMarkedTrianglesColor(), MColor(0, 1, 0, 1));

    {
        saxtest::MapPreferences prefs;
        prefs.values[L"Visualisation/General|enable_smooth_shading"] = true;
        prefs.values[L"Visualisation/Colors/Stl|wireframe"] = MColor(0.25f, 0, 0, 1);
        MMaterial orange;
        orange.SetDiffuse(1, 0.5f, 0, 1);
        prefs.partMaterial = orange;
        PartMaterial fromPrefs;
        EXPECT_TRUE(fromPrefs.GetSmoothShading());
        EXPECT_EQ(fromPrefs.GetColors(), orange);
        EXPECT_EQ(PartMaterial::GetWireframeColor(), MColor(0.25f, 0, 0, 1));
        // Preferences without part materials leave the fixed defaults.
        prefs.partMaterial.reset();
        EXPECT_EQ(PartMaterial().GetColors(), MMaterial());
    }

    MachineMaterial machine;
    EXPECT_EQ(machine.GetViewMode(), 0);
    EXPECT_EQ(machine.GetColor(), MColor(191.0f / 255, 191.0f / 255, 0, 1));
    EXPECT_TRUE(machine.GetUseMeshColors());

    // The accessors: created on first use, found inside a complex property, never
    // replacing a foreign value; a machine material is not copied with its collection.
    PropertyCollection c;
    PartMaterial* made = GetOrCreatePartMaterial(c);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetOrCreatePartMaterial(c), made);
    // A part material already sits under this name. The machine accessor answers null and leaves
    // it there.
    EXPECT_EQ(MachineLayer::GetOrCreateMachineMaterial(c), nullptr);
    PropertyCollection wrapped;
    auto* inside = new PartMaterial();
    wrapped.SetProperty(L"Material", new PropertyDeepCopy<PartMaterial>(inside));
    EXPECT_EQ(GetOrCreatePartMaterial(wrapped), inside);
    PropertyCollection machines;
    MachineMaterial* m = MachineLayer::GetOrCreateMachineMaterial(machines);
    // Red makes the missing copy visible: the copied collection has no material, so a new one with
    // the default colour is created there and not a red one.
    m->SetColor(MColor(1, 0, 0, 1));
    PropertyCollection copy(machines);
    EXPECT_EQ(copy.GetProperty(L"Material"), nullptr);
    EXPECT_EQ(MachineLayer::GetOrCreateMachineMaterial(copy)->GetColor(), MColor(191.0f / 255, 191.0f / 255, 0, 1));
}

// A locked view mode ignores changes without an error. The colour rules depend on whether the
// material is transparent at the moment of the call.
TEST(Material, ViewModeLockAndColourRules)
{
    PartMaterial m;
    m.SetViewModeLocked(true);
    m.SetViewMode(3);
    EXPECT_EQ(m.GetViewMode(), 2);
    m.SetViewModeLocked(false);
    m.SetViewMode(3);
    EXPECT_EQ(m.GetViewMode(), 3);
    for (int mode = 0; mode <= 7; ++mode)
        EXPECT_EQ(m.IsValidViewMode(mode), mode >= 1 && mode <= 6) << mode;
    for (int mode = 0; mode <= 6; ++mode) {
        m.SetViewMode(mode);
        EXPECT_EQ(m.IsShadedViewMode(), mode == 1 || mode == 2 || mode == 4) << mode;
    }

    // Transparency follows the state before SetColors.
    MMaterial source;
    source.SetDiffuse(0.1f, 0.2f, 0.3f, 0.25f);
    // The source has alpha 0.25, but the material is opaque at this point, so its alpha becomes 1.
    m.SetColors(source);
    EXPECT_FALSE(m.IsTransparent());
    EXPECT_EQ(m.GetColor(), MColor(0.1f, 0.2f, 0.3f, 1));
    m.SetTransparency(0.3f);
    // Returns the previous state, here false, and applies the stored transparency of 0.3 as the
    // alpha.
    EXPECT_FALSE(m.SetTransparent(true));
    EXPECT_FLOAT_EQ(m.GetColor().alpha, 0.3f);
    m.SetTransparency(0.7f);
    // Now the material is transparent, so its own 0.7 wins over the 0.25 of the source.
    m.SetColors(source);
    EXPECT_FLOAT_EQ(m.GetColor().alpha, 0.7f);
    EXPECT_TRUE(m.SetTransparent(false));
    m.SetColorRgb(1, 0, 1);
    EXPECT_EQ(m.GetColor(), MColor(1, 0, 1, 1));

    // Copies take everything; a copy constructor copies the lock too.
    m.SetViewModeLocked(true);
    m.SetAnalysisActive(true);
    PartMaterial copy(m);
    EXPECT_TRUE(copy.IsViewModeLocked());
    EXPECT_TRUE(copy.GetAnalysisActive());
    EXPECT_EQ(copy.GetColors(), m.GetColors());
    std::unique_ptr<IPropertyValue> clone(m.Clone());
    EXPECT_EQ(dynamic_cast<PartMaterial*>(clone.get())->GetColors(), m.GetColors());
}

// Colours are stored in steps of 1/255 and cut down when written: 0.5 * 255 = 127.5 becomes 127,
// printed as 0.498039, and 0.999 becomes 254/255, printed as 0.996078.
TEST(Material, ElementWrittenQuantisedAndReadBack)
{
    PartMaterial m;
    MMaterial colours;
    colours.SetAmbient(0.5f, 0.5f, 0.5f, 1);
    colours.SetDiffuse(0.999f, 0, 1, 1);
    colours.SetSpecular(0, 0, 0, 1, 12.5f);
    m.SetColors(colours);
    MaterialFile f;
    f.Write(m);
    EXPECT_NE(f.text.find("<Material><ViewMode>2</ViewMode><Front><Ambient>0.498039 0.498039 0.498039 1</Ambient>"
                          "<Diffuse>0.996078 0 1 1</Diffuse><Specular>0 0 0 1</Specular>"
                          "<Shininess>12.500000</Shininess><Emissive>0 0 0 1</Emissive></Front></Material>"),
              std::string::npos)
        << f.text;

    PartMaterial back;
    back.SetViewModeLocked(true);
    back.SetViewMode(5);
    f.Read(back);
    EXPECT_EQ(back.GetViewMode(), 2); // read past the lock
    EXPECT_FLOAT_EQ(Diffuse(back.GetColors()).red, 254.0f / 255);
    EXPECT_FLOAT_EQ(back.GetColors().GetShininess(), 12.5f);

    // One body for the "Material" element with the diffuse colour and shininess expected after
    // reading. Values that a body leaves out keep their defaults, such as 0.75 grey and shininess
    // 20. The packed number 4278190335 is 0xFF0000FF, so red and alpha are both full. Reading
    // rounds to the nearest step, so 0.5 gives 128/255, and a written 0.498039 finds its way back
    // to 127.
    struct Case {
        const char* body;
        MColor diffuse;
        float shininess;
    };
    const Case cases[] = {
        // A packed colour: red in the low byte, alpha in the high one.
        {"<Front><Diffuse>255</Diffuse></Front>", {1, 0, 0, 0}, 20},
        {"<Front><Diffuse>4278190335</Diffuse></Front>", {1, 0, 0, 1}, 20},
        {"<Front><Diffuse>1 0 0 1</Diffuse></Front>", {1, 0, 0, 1}, 20},
        // Components outside 0..1 are clamped rather than spilling into their neighbours.
        {"<Front><Diffuse>2 -1 0.5 1</Diffuse></Front>", {1, 0, 128.0f / 255, 1}, 20},
        // "Specular" alone brings shininess 30; a "Shininess" after it wins.
        {"<Front><Specular>0 0 0 1</Specular></Front>", {0.75f, 0.75f, 0.75f, 1}, 30},
        {"<Front><Specular>0 0 0 1</Specular><Shininess>7</Shininess></Front>", {0.75f, 0.75f, 0.75f, 1}, 7},
        // Outside "Front" the colours are not the material's.
        {"<Diffuse>1 0 0 1</Diffuse>", {0.75f, 0.75f, 0.75f, 1}, 20},
        // Empty text fails the element; what was read before stays.
        {"<Front><Diffuse>0 1 0 1</Diffuse><Ambient></Ambient></Front>", {0, 1, 0, 1}, 20},
    };
    for (const Case& c : cases) {
        f.WriteText(c.body);
        // A fresh material for each case, so that nothing read from an earlier body can hide a
        // missing value.
        PartMaterial r;
        f.Read(r);
        const MColor d = Diffuse(r.GetColors());
        EXPECT_NEAR(d.red, c.diffuse.red, 1e-6) << c.body;
        EXPECT_NEAR(d.green, c.diffuse.green, 1e-6) << c.body;
        EXPECT_NEAR(d.blue, c.diffuse.blue, 1e-6) << c.body;
        EXPECT_NEAR(d.alpha, c.diffuse.alpha, 1e-6) << c.body;
        EXPECT_FLOAT_EQ(r.GetColors().GetShininess(), c.shininess) << c.body;
    }

    // A machine material writes its view mode only.
    MachineMaterial machine;
    f.Write(machine);
    EXPECT_NE(f.text.find("<Material><ViewMode>0</ViewMode></Material>"), std::string::npos) << f.text;
}

// View mode, shading, mesh colours and transparency are not part of the record, so loading must
// leave them as the target has them.
TEST(Material, UndoStateHoldsTheColoursOnly)
{
    PartMaterial m;
    MMaterial colours;
    colours.SetEmissive(0.1f, 0.2f, 0.3f, 0.4f);
    m.SetColors(colours);
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(256, nullptr));
    UndoStreamOut out(&file);
    UndoStateInfo infos;
    m.SaveUndoState(out, infos);
    file.FLUSH();
    // Four colours of four components and the shininess make 17 values of 4 bytes, 68 in all.
    EXPECT_EQ(file.SIZE(), 17 * 4);

    PartMaterial target;
    // These settings differ from the defaults, so a load that reset them would be noticed.
    target.SetViewMode(4);
    target.SetSmoothShading(true);
    target.SetShowMeshColors(false);
    target.SetTransparency(0.2f);
    ASSERT_TRUE(file.OPEN_READ(0, nullptr));
    UndoStreamIn in(&file);
    target.LoadUndoState(in, infos);
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(target.GetColors(), m.GetColors());
    EXPECT_EQ(target.GetViewMode(), 4);
    EXPECT_TRUE(target.GetSmoothShading());
    EXPECT_FALSE(target.GetShowMeshColors());
    EXPECT_FLOAT_EQ(target.GetTransparency(), 0.2f);

    // A part saves its material with aspect 0x10; undo brings the colours back only.
    Part part;
    PartMaterial* pm = GetOrCreatePartMaterial(part);
    pm->SetColorRgb(1, 0, 0);
    MFileMemory partFile;
    ASSERT_TRUE(partFile.OPEN_WRITE(256, nullptr));
    UndoStateInfo material;
    material.Add(new UndoStateInfoPart(UndoStateInfoPart::Material));
    UndoStreamOut partOut(&partFile);
    part.SaveUndoState(partOut, material);
    ASSERT_TRUE(partOut.IsOk());
    // Colour and view mode are both changed after saving. Undo brings back red and leaves mode 3.
    pm->SetColorRgb(0, 0, 1);
    pm->SetViewMode(3);
    ASSERT_TRUE(partFile.OPEN_READ(0, nullptr));
    UndoStreamIn partIn(&partFile);
    part.LoadUndoState(partIn, material);
    EXPECT_TRUE(partIn.IsOk());
    EXPECT_EQ(pm->GetColor(), MColor(1, 0, 0, 1));
    EXPECT_EQ(pm->GetViewMode(), 3);

    // A short record leaves the colours alone.
    ASSERT_TRUE(file.OPEN_READ(10, nullptr));
    UndoStreamIn shortIn(&file);
    PartMaterial untouched;
    untouched.LoadUndoState(shortIn, infos);
    // The colours are still the complete defaults, so a failed load does not leave a half-filled
    // material.
    EXPECT_EQ(untouched.GetColors(), MMaterial());
}
