/*
 * Holds the display properties of parts and machines and carries them to and from XML and undo
 * data. A material lives in its item's property collection under one fixed name and is created
 * with defaults on first request. XML stores colours in 1/255 steps, while undo stores the exact
 * float bits of a part's colours. Whether a part is transparent is not a separate flag: it follows
 * from the alpha of the diffuse colour, which the colour setters therefore treat with care.
 */
#include "model/scene/items/Material.h"

#include <bit>
#include <cmath>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/UndoPersist.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace CorvanCore {

namespace {

const wchar_t* const MATERIAL = L"Material";

// A component as it is written: cut to whole 1/255 steps.
float Quantised(float c)
{
    // 0.5 becomes 127/255, about 0.498, while 0 and 1 come through exactly.
    return float(std::trunc(double(c) * 255.0)) / 255.0f;
}

bool WriteColour(MSAXWriter& writer, const wchar_t* tag, float r, float g, float b, float a)
{
    return SaxWriteValue(writer, tag, MColor(Quantised(r), Quantised(g), Quantised(b), Quantised(a)));
}

MColor PreferenceColour(const wchar_t* chapter, const wchar_t* name, MColor fallback)
{
    // Looked up on every call, so a changed preference shows the next time a colour is requested.
    return GetPreference<MColor>(chapter, name, fallback);
}

const wchar_t* const STL_COLOURS = L"Visualisation/Colors/Stl";

// The 17 values in field order.
void ToArray(const MMaterial& m, float v[17])
{
    // The index order here and in FromArray must agree, since undo data is simply this array.
    // Specular takes five values, the fifth, v[12], being the shininess.
    m.GetAmbient(v[0], v[1], v[2], v[3]);
    m.GetDiffuse(v[4], v[5], v[6], v[7]);
    m.GetSpecular(v[8], v[9], v[10], v[11], v[12]);
    m.GetEmissive(v[13], v[14], v[15], v[16]);
}

void FromArray(MMaterial& m, const float v[17])
{
    m.SetAmbient(v[0], v[1], v[2], v[3]);
    m.SetDiffuse(v[4], v[5], v[6], v[7]);
    m.SetSpecular(v[8], v[9], v[10], v[11], v[12]);
    m.SetEmissive(v[13], v[14], v[15], v[16]);
}

// Finds the material whether it is stored directly or wrapped in a ComplexProperty, and otherwise
// makes one and hands it to the collection. If the name is held by a value of another type, that
// value stays and the result is null.
template <class T>
T* GetOrCreate(PropertyCollection& collection)
{
    IPropertyValue* value = collection.GetProperty(MATERIAL);
    if (!value) {
        T* made = new T();
        collection.SetProperty(MATERIAL, made);
        return made;
    }
    if (T* direct = dynamic_cast<T*>(value))
        return direct;
    if (auto* complex = dynamic_cast<ComplexProperty<T>*>(value))
        return complex->GetValue();
    return nullptr;
}

} // namespace

uint32_t PackColorRounded(const MColor& colour)
{
    // Alpha by the same rounding, as if it were a red channel.
    return ColorToColorref(colour) | ColorToColorref(MColor(colour.alpha, 0, 0, 0)) << 24;
}

// ---- Material ----

Material& Material::operator=(const Material& other)
{
    if (this != &other) {
        // Assigned directly and not through SetViewMode, so the mode is taken over even when this
        // material is locked.
        m_viewMode = other.m_viewMode;
        m_viewModeLocked = other.m_viewModeLocked;
    }
    return *this;
}

bool Material::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Reading sets the mode even when it is locked; the lock itself is never written or read.
    if (tag == L"ViewMode")
        return SaxReadValue(reader, m_viewMode);
    return false;
}

bool Material::Write(MSAXWriter& writer) const
{
    SaxWriteValue(writer, L"ViewMode", m_viewMode);
    return true;
}

void Material::ResetToDefaults()
{
    m_viewMode = 0;
    m_viewModeLocked = false;
}

void Material::SetViewMode(int32_t mode)
{
    // While the lock is on, the request is dropped without notice.
    if (!m_viewModeLocked)
        m_viewMode = mode;
}

// ---- PartMaterial ----

PartMaterial::PartMaterial()
{
    // Qualified because a constructor runs this class's version in any case, even when a derived
    // class overrides it.
    PartMaterial::ResetToDefaults();
}

PartMaterial& PartMaterial::operator=(const PartMaterial& other)
{
    if (this != &other) {
        Material::operator=(other);
        m_colors = other.m_colors;
        m_smoothShading = other.m_smoothShading;
        m_analysisColoring = other.m_analysisColoring;
        m_analysisActive = other.m_analysisActive;
        m_showMeshColors = other.m_showMeshColors;
        m_transparency = other.m_transparency;
    }
    return *this;
}

void PartMaterial::ResetToDefaults()
{
    // The base reset has to come first: it releases the lock, without which SetViewMode below
    // could be ignored.
    Material::ResetToDefaults();
    SetViewMode(ShadedWireframe);
    const IPreferences* preferences = IPreferences::GetInstance();
    m_smoothShading = preferences && preferences->Get<bool>(L"Visualisation/General", L"enable_smooth_shading", false);
    m_analysisColoring = false;
    m_analysisActive = false;
    m_showMeshColors = true;
    std::optional<MMaterial> current;
    if (preferences)
        current = preferences->GetCurrentPartMaterial();
    // Without preferences, or without a current part material in them, the colours are those of a
    // default MMaterial.
    m_colors = current ? *current : MMaterial();
}

bool PartMaterial::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Front only groups the colour tags and has no value of its own; its children are recognised
    // below by their parent tag.
    if (tag == L"Front")
        return true;
    if (reader.GetParentTag(1) == L"Front") {
        if (tag == L"Shininess") {
            float shininess = 0;
            if (!SaxReadValue(reader, shininess))
                return false;
            m_colors.SetShininess(shininess);
            return true;
        }
        const bool colourTag = tag == L"Ambient" || tag == L"Diffuse" || tag == L"Specular" || tag == L"Emissive";
        if (colourTag) {
            MColor c;
            if (!SaxReadValue(reader, c))
                return false;
            const uint32_t packed = PackColorRounded(c);
            // A specular colour also resets the shininess to 30, so a Shininess tag takes effect
            // only when it follows Specular, which is the order Write uses.
            if (tag == L"Ambient")
                m_colors.SetAmbient(packed);
            else if (tag == L"Diffuse")
                m_colors.SetDiffuse(packed);
            else if (tag == L"Specular")
                m_colors.SetSpecular(packed, 30.0f);
            else
                m_colors.SetEmissive(packed);
            return true;
        }
    }
    // Everything not handled above, such as ViewMode, goes to the base class.
    return Material::HandleTag(tag, reader);
}

bool PartMaterial::Write(MSAXWriter& writer) const
{
    Material::Write(writer);
    float v[17];
    ToArray(m_colors, v);
    // Opened after the view mode is written, so that ViewMode stays outside Front and the colours
    // go inside it, where HandleTag looks for them.
    MSAXTagWriter front(writer, L"Front");
    WriteColour(writer, L"Ambient", v[0], v[1], v[2], v[3]);
    WriteColour(writer, L"Diffuse", v[4], v[5], v[6], v[7]);
    WriteColour(writer, L"Specular", v[8], v[9], v[10], v[11]);
    if (!writer.WriteValue(L"Shininess", v[12], 8, false))
        return false;
    return WriteColour(writer, L"Emissive", v[13], v[14], v[15], v[16]);
}

void PartMaterial::SaveUndoState(UndoStreamOut& stream, const UndoStateInfo&) const
{
    float v[17];
    ToArray(m_colors, v);
    // The bit patterns are stored, so the floats return unchanged, without the rounding of the XML
    // form. Only the colours are saved, not the view mode or the shading switches.
    for (float f : v)
        stream.WriteDword(std::bit_cast<uint32_t>(f));
}

void PartMaterial::LoadUndoState(UndoStreamIn& stream, const UndoStateInfo&)
{
    if (!stream.CanHold(17, 4))
        return;
    // Values are collected here first, so a read that fails part way leaves the present colours
    // alone.
    float v[17];
    for (float& f : v) {
        uint32_t bits = 0;
        if (!stream.ReadValue(bits))
            return;
        f = std::bit_cast<float>(bits);
    }
    FromArray(m_colors, v);
}

MColor PartMaterial::GetColor() const
{
    MColor c;
    m_colors.GetDiffuse(c.red, c.green, c.blue, c.alpha);
    return c;
}

void PartMaterial::SetColorRgb(float r, float g, float b)
{
    // The old alpha is carried over, so recolouring does not change whether the part is
    // transparent.
    const MColor c = GetColor();
    m_colors.SetDiffuse(r, g, b, c.alpha);
}

void PartMaterial::SetColors(const MMaterial& colors)
{
    // Read before the colours are replaced, because the state lives in the alpha about to be
    // overwritten. The incoming alpha is discarded: a part that was transparent gets
    // m_transparency, any other gets 1.
    const bool transparent = IsTransparent();
    m_colors = colors;
    const MColor c = GetColor();
    m_colors.SetDiffuse(c.red, c.green, c.blue, transparent ? m_transparency : 1.0f);
}

bool PartMaterial::IsTransparent() const
{
    return GetColor().alpha < 1.0f;
}

bool PartMaterial::SetTransparent(bool on)
{
    // The previous state is returned so that a caller can restore it later. With m_transparency at
    // 1, switching on leaves the part opaque.
    const bool was = IsTransparent();
    const MColor c = GetColor();
    m_colors.SetDiffuse(c.red, c.green, c.blue, on ? m_transparency : 1.0f);
    return was;
}

MColor PartMaterial::GetMarkedTrianglesColor()
{
    return PreferenceColour(STL_COLOURS, L"marked_triangles", MColor(0, 1, 0, 1));
}

MColor PartMaterial::GetSecondMarkColor()
{
    return PreferenceColour(L"Visualisation/Colors/Tooling", L"undercut_detector_2nd_mark_color", MColor(1, 0, 1, 1));
}

MColor PartMaterial::GetFlippedTrianglesColor()
{
    return PreferenceColour(STL_COLOURS, L"flipped_triangles", MColor(1, 0, 0, 1));
}

MColor PartMaterial::GetWireframeColor()
{
    return PreferenceColour(STL_COLOURS, L"wireframe", MColor(0, 0, 0, 1));
}

MColor PartMaterial::GetBorderColor()
{
    return PreferenceColour(STL_COLOURS, L"triangles_border", MColor(0.196f, 0, 0.196f, 1));
}

MColor PartMaterial::GetBadEdgesColor(bool selected)
{
    return selected ? PreferenceColour(STL_COLOURS, L"bad_edges_selected", MColor(0, 1, 0, 1))
                    : PreferenceColour(STL_COLOURS, L"bad_edges", MColor(1, 1, 0, 1));
}

void PartMaterial::GetNoSupportZonesColor(MColor& colour, bool& show)
{
    colour = PreferenceColour(L"Visualisation/Colors/Support", L"no_support_zones", MColor(0.855f, 0.027f, 0.973f, 1));
    show = GetPreference<bool>(L"Visualisation/Colors/Support", L"show_no_support_zones", false);
}

PartMaterial* GetOrCreatePartMaterial(PropertyCollection& collection)
{
    return GetOrCreate<PartMaterial>(collection);
}

} // namespace CorvanCore

namespace MachineLayer {

MachineMaterial::MachineMaterial()
{
    MachineMaterial::ResetToDefaults();
}

void MachineMaterial::ResetToDefaults()
{
    Material::ResetToDefaults();
    // With this on, the plate's own colours are used where it has them; the colour below serves
    // every other case.
    m_useMeshColors = true;
    m_color = MColor(191.0f / 255.0f, 191.0f / 255.0f, 0.0f, 1.0f);
}

MachineMaterial* GetOrCreateMachineMaterial(CorvanCore::PropertyCollection& collection)
{
    // Uses the same property name as the part material, so one collection holds one or the other.
    return CorvanCore::GetOrCreate<MachineMaterial>(collection);
}

} // namespace MachineLayer
