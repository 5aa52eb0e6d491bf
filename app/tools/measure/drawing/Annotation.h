#pragma once
// The drawing object every measurement and annotation item owns: the two features it refers
// to (stubs), an extension vector, the label template and its expansion, the grips, the
// arrowheads and the conversion of model widths to pixels. Every drawing exists twice, for a
// device context and for the view's overlay renderer; both take points in view pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/drawing/MLogFont.h"
#include "kernel/geometry/MMPoint.h"
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXPersist.h"

class IVRender2D;
class MSAXWriter;

namespace Measure {

class IMeasurementStub;
class IParametersAnnotation;
class ICoordinateSystem;
class RPCoordinateSystem;

using MPoint = MMPoint3d<double>;

// How a copy takes the features: its own clones (a copied drawing object) or the very same
// ones (an item's clone measures what its source measures).
enum class StubCopy : int32_t { Clone, Share };

class MAnnotation : public ISAXPersist {
public:
    // Handle states: 0 and 1 the stubs, 2 the label grip, 3 and 4 the kinds' grips, 5 none.
    static constexpr int32_t kNoHandle = 5;

    MAnnotation();
    MAnnotation(const MAnnotation& other);
    MAnnotation& operator=(const MAnnotation&) = delete;
    ~MAnnotation() override;

    virtual MAnnotation* Clone() const { return nullptr; }
    virtual void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone);

    virtual int32_t AcceptStub(IMeasurementStub* stub);
    IMeasurementStub* GetStubFrom() const { return m_stubFrom; }
    IMeasurementStub* GetStubTo() const { return m_stubTo; }
    IMeasurementStub* GetHandleStub() const;
    void SetStubs(IMeasurementStub* from, IMeasurementStub* to);
    // The set stubs, first then second (and any further one of a kind).
    virtual void CollectStubs(std::vector<IMeasurementStub*>& out) const;

    // The measured ends, expressed in the target (none: the measurement system).
    virtual MPoint GetPointFrom(const ICoordinateSystem* = nullptr) const { return {}; }
    virtual MPoint GetPointTo(const ICoordinateSystem* = nullptr) const { return {}; }

    virtual std::wstring GetLabelTemplate() const { return m_template; }
    virtual void SetLabelTemplate(const std::wstring& text) { m_template = text; }
    IParametersAnnotation* GetParameters() const { return m_parameters; }
    void SetParameters(IParametersAnnotation* parameters) { m_parameters = parameters; }

    virtual void DrawDC(HDC, const RPCoordinateSystem&, bool) {}
    virtual void Draw2D(IVRender2D&, const RPCoordinateSystem&, bool) {}
    virtual bool IsMeasurable() const { return true; }
    virtual bool HitTestLabel(const MPoint&, const RPCoordinateSystem&, int32_t) const { return false; }
    virtual int32_t DragLabel(double, double, const RPCoordinateSystem&, const RPCoordinateSystem*) { return m_handle; }
    virtual void PrepareFeatureReplacement(IMeasurementStub*) {}
    // The grip under the view point becomes the handle state (5 for none); `position` holds
    // the last grip position computed.
    void UpdateHotState(MPoint& position, const MPoint& point, const RPCoordinateSystem& view);
    void SetHandleState(int32_t state) { m_handle = state; }
    int32_t GetHandleState() const { return m_handle; }
    virtual int32_t SetStubAtHandle(IMeasurementStub* stub);
    virtual void SetStubAnywhere(IMeasurementStub* stub);

    // The model length of one view pixel, or 1 / unit factor when text does not scale.
    double GetPixelSize(const RPCoordinateSystem* view, const RPCoordinateSystem* target, bool always) const;
    int32_t WidthToPixels(double width, const RPCoordinateSystem* view) const;
    // A width of the parameters as pen pixels (0 draws one pixel wide).
    int32_t LineWidthPixels(float width, const RPCoordinateSystem* view) const;

    // Arrowheads at the first and second end: tip P, half-width h, length l (second end to
    // first), all in view pixels.
    void DrawArrowFromDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view);
    void DrawArrowToDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view);
    virtual void DrawArrowheadDC(HDC dc, const POINT corners[3], const RPCoordinateSystem& view);
    void DrawArrowFrom2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view);
    void DrawArrowTo2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view);
    virtual void DrawArrowhead2D(IVRender2D& r, const POINT corners[3], const RPCoordinateSystem& view);

    virtual void DrawHandlesDC(HDC dc, const RPCoordinateSystem& view);
    virtual void DrawHandles2D(IVRender2D& r, const RPCoordinateSystem& view);
    // Grip `index` (0 to 4) in the system; false when the grip does not exist.
    virtual bool GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const;
    virtual bool GetLabelHandlePosition(MPoint&, const ICoordinateSystem*) const { return false; }
    // Grips a kind draws after the five (in view pixels), each in the box of radius r.
    virtual void CollectExtraGrips(std::vector<MPoint>&, const RPCoordinateSystem&) const {}

    bool WriteAnnotationElements(MSAXWriter& writer) const;
    bool ReadAnnotationElement(const std::wstring& name, MSAXReader& reader);
    void RemapStubs(const HvnSAX::ReaderReferenceTable& table);

    // Replaces the placeholder at `p` (a "%") when this class knows its letter.
    virtual bool ExpandPlaceholder(std::wstring& text, size_t p) const;
    std::wstring BuildLabelText() const;

    MPoint GetExtensionVector() const { return m_extension; }
    void SetExtensionVector(const MPoint& v) { m_extension = v; }
    bool AreArrowsOutside() const { return m_arrowsOutside; }
    void SetArrowsOutside(bool outside) { m_arrowsOutside = outside; }
    const RPCoordinateSystem* GetCoordinateSystem() const { return m_system; }
    void SetCoordinateSystem(const RPCoordinateSystem* system) { m_system = system; }
    const std::wstring& GetLabelName() const { return m_labelName; }
    void SetLabelName(const std::wstring& name) { m_labelName = name; }
    const MFontMillimeters* GetLabelFont() const { return m_font.get(); }
    void SetLabelFont(std::unique_ptr<MFontMillimeters> font) { m_font = std::move(font); }
    // The own font, else the parameters' default.
    const MFontMillimeters& LabelFont() const;

protected:
    // The point in the target, computed in the measurement system (none: unchanged).
    MPoint Express(const MPoint& p, const ICoordinateSystem* target) const;
    MPoint ExpressVector(const MPoint& v, const ICoordinateSystem* target) const;
    // The clones a copy makes of the source's stubs: this object owns them.
    IMeasurementStub* AdoptClone(IMeasurementStub* source);

    IMeasurementStub* m_stubFrom = nullptr;
    IMeasurementStub* m_stubTo = nullptr;
    MPoint m_extension;
    IParametersAnnotation* m_parameters = nullptr;
    std::wstring m_template = L"%l label";
    int32_t m_handle = kNoHandle;
    bool m_arrowsOutside = false;
    const RPCoordinateSystem* m_system = nullptr;
    std::unique_ptr<MFontMillimeters> m_font;
    std::wstring m_labelName;

private:
    std::vector<RECT> GripBoxes(const RPCoordinateSystem& view) const;
    void DrawArrowDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, bool first, const RPCoordinateSystem& view);
    void DrawArrow2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l, bool first,
                     const RPCoordinateSystem& view);

    std::vector<std::unique_ptr<IMeasurementStub>> m_ownedClones;
    // Reference ids read from a file, until the references are resolved.
    unsigned int m_readFrom = 0;
    unsigned int m_readTo = 0;
};

// The colour of the parameters for a device context (alpha dropped) and for the overlay
// renderer (a negative alpha counts as 1).
uint32_t AnnotationColorref(const MColor& colour);
void AnnotationRenderColour(const MColor& colour, float out[4]);

// A GDI object selected into a device context for one scope, the previous one put back
// and the new one deleted after, whatever leaves the scope.
class ScopedGdiSelection {
public:
    ScopedGdiSelection(HDC dc, HGDIOBJ object, bool owned = true);
    ~ScopedGdiSelection();
    ScopedGdiSelection(const ScopedGdiSelection&) = delete;
    ScopedGdiSelection& operator=(const ScopedGdiSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_object;
    HGDIOBJ m_previous;
    bool m_owned;
};

} // namespace Measure
