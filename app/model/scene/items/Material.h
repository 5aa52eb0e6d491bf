#pragma once
// How an item is drawn, as the property "Material" of its collection: the view mode, and for
// parts the lighting colours, smooth shading, transparency and whether the mesh's own
// triangle colours show; a machine keeps one plain colour. Written into the project file
// inside the property's element; a part's colours are part of its undo state (aspect 0x10).
#include <cstdint>

#include "base/MMaterial.h"
#include "common/MColor.h"
#include "model/scene/core/PropertyCollection.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {

class UndoStateInfo;
class UndoStreamIn;
class UndoStreamOut;

class Material : public ISAXPersist, public IPropertyValue {
public:
    // View modes: 1 shaded, 2 shaded with wireframe, 3 wireframe, 4 shaded with triangle
    // edges, 5 bounding box only, 6 valid but drawn by neither pass; 0 not set.
    enum ViewMode : int32_t { NotSet = 0, Shaded = 1, ShadedWireframe = 2, Wireframe = 3, ShadedEdges = 4, Box = 5 };

    Material() = default;
    Material(const Material& other) : ISAXReference(), ISAXPersist(), IPropertyValue() { *this = other; }
    Material& operator=(const Material& other);
    IPropertyValue* Clone() const override { return new Material(*this); }

    // "ViewMode", read straight into the mode (also when it is locked).
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Mode 0, unlocked.
    virtual void ResetToDefaults();
    // Nothing while the mode is locked.
    virtual void SetViewMode(int32_t mode);
    virtual bool IsValidViewMode(int32_t mode) const { return mode >= 1 && mode <= 6; }
    virtual bool IsShadedViewMode() const { return m_viewMode == 1 || m_viewMode == 2 || m_viewMode == 4; }
    virtual void SaveUndoState(UndoStreamOut&, const UndoStateInfo&) const {}
    virtual void LoadUndoState(UndoStreamIn&, const UndoStateInfo&) {}

    int32_t GetViewMode() const { return m_viewMode; }
    bool IsViewModeLocked() const { return m_viewModeLocked; }
    void SetViewModeLocked(bool locked) { m_viewModeLocked = locked; }

protected:
    int32_t m_viewMode = 0;
    bool m_viewModeLocked = false;
};

class PartMaterial : public Material {
public:
    // With its defaults (ResetToDefaults); the transparency starts at 0.5.
    PartMaterial();
    PartMaterial(const PartMaterial& other) : Material(other) { *this = other; }
    PartMaterial& operator=(const PartMaterial& other);
    IPropertyValue* Clone() const override { return new PartMaterial(*this); }

    // "Front" with "Ambient", "Diffuse", "Specular" (which also sets shininess 30),
    // "Shininess" and "Emissive"; other tags as Material.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // As Material, then "Front": colours quantised to 1/255 (truncated), shininess with
    // eight digits.
    bool Write(MSAXWriter& writer) const override;

    // View mode 2 (unlocked first), smooth shading from the preferences, the colours of the
    // preferences' current part material (fixed defaults without preferences), mesh colours
    // shown; the transparency keeps its value.
    void ResetToDefaults() override;
    // The 17 colour values, each a 32-bit value in the file's byte order; nothing else.
    void SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos) const override;
    void LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos) override;

    const MMaterial& GetColors() const { return m_colors; }
    // The diffuse colour.
    MColor GetColor() const;
    // Diffuse red, green and blue; alpha kept.
    void SetColorRgb(float r, float g, float b);
    // All 17 values; the diffuse alpha then follows the former transparency state
    // (`transparency` when the material was transparent, else 1).
    void SetColors(const MMaterial& colors);
    bool IsTransparent() const;
    // Diffuse alpha `transparency` or 1; true when it was transparent before.
    bool SetTransparent(bool on);
    // Takes effect at the next SetTransparent(true) or SetColors.
    void SetTransparency(float transparency) { m_transparency = transparency; }
    float GetTransparency() const { return m_transparency; }

    bool GetSmoothShading() const { return m_smoothShading; }
    void SetSmoothShading(bool on) { m_smoothShading = on; }
    bool GetAnalysisColoring() const { return m_analysisColoring; }
    void SetAnalysisColoring(bool on) { m_analysisColoring = on; }
    bool GetAnalysisActive() const { return m_analysisActive; }
    void SetAnalysisActive(bool on) { m_analysisActive = on; }
    bool GetShowMeshColors() const { return m_showMeshColors; }
    void SetShowMeshColors(bool on) { m_showMeshColors = on; }

    // Colours of the preferences (the chapter defaults without them); the material itself
    // is not read.
    static MColor GetMarkedTrianglesColor();
    static MColor GetSecondMarkColor();
    static MColor GetFlippedTrianglesColor();
    static MColor GetWireframeColor();
    static MColor GetBorderColor();
    static MColor GetBadEdgesColor(bool selected);
    static void GetNoSupportZonesColor(MColor& colour, bool& show);

private:
    MMaterial m_colors;
    bool m_smoothShading = false;
    bool m_analysisColoring = false;
    bool m_analysisActive = false;
    bool m_showMeshColors = true;
    float m_transparency = 0.5f;
};

// The part's material under "Material": the value itself or the one a complex property
// holds; a new default one when the name is absent; null when another type is stored there.
PartMaterial* GetOrCreatePartMaterial(PropertyCollection& collection);

// A colour as four bytes by rounding, each component clamped to 0..1 first so that none
// spills into its neighbour: red in the low byte, alpha in the high byte.
uint32_t PackColorRounded(const MColor& colour);

} // namespace CorvanCore

namespace MachineLayer {

class MachineMaterial : public CorvanCore::Material {
public:
    // View mode 0, colour 191/255, 191/255, 0, 1, mesh colours used.
    MachineMaterial();
    // Not copied with its collection: the next accessor call makes a default one.
    IPropertyValue* Clone() const override { return nullptr; }
    void ResetToDefaults() override;

    const MColor& GetColor() const { return m_color; }
    void SetColor(const MColor& colour) { m_color = colour; }
    bool GetUseMeshColors() const { return m_useMeshColors; }
    void SetUseMeshColors(bool on) { m_useMeshColors = on; }

private:
    MColor m_color{-1, -1, -1, -1};
    bool m_useMeshColors = true;
};

MachineMaterial* GetOrCreateMachineMaterial(CorvanCore::PropertyCollection& collection);

} // namespace MachineLayer
