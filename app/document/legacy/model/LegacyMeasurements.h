#pragma once
// Measurements and annotations of older project files. Each is a wrapper around an object
// of the older drawing model (features, values, label, display settings), held in the one
// legacy measure database with the features they refer to until the conversion.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/model/LegacyScenes.h"
#include "common/MColor.h"
#include "guicontrols/drawing/MLogFont.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/exchange/MSceneProperty.h"
#include "platform/win/gdi/Gdi.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

// ---- the older drawing model, as far as the legacy wrappers use it ----

// The coordinate system of a measurement; the legacy ones all use the identity.
class RPCoordinateSystem {
public:
    RPCoordinateSystem() { transform.SetIdentity(); }
    MMTransformMatrix transform;
};

// The annotations' font unless a text has its own: Arial, 3.5 mm.
MFontMillimeters DefaultAnnotationFont();

class IParametersAnnotation {
public:
    virtual ~IParametersAnnotation() = default;
    MColor measurementColour;
    MColor extensionColour;
    MColor textColour;
    MColor backgroundColour{246.0f / 255.0f, 236.0f / 255.0f, 214.0f / 255.0f, 1.0f};
    int32_t arrows = 0;
    double arrowWidth = 0;
    double arrowHeight = 0;
    int32_t gripSize = 0;
    double fixedValue = 10.0;
    MFontMillimeters font = DefaultAnnotationFont();
};

// From the "Measurements" preferences, read when made.
class RPParametersMeasurementDistance : public IParametersAnnotation {
public:
    RPParametersMeasurementDistance();
};

class RPParametersAnnotations : public RPParametersMeasurementDistance {
public:
    RPParametersAnnotations();
};

// The process-wide parameter objects and identity coordinate system, made on first use.
RPParametersMeasurementDistance& DistanceParameters();
RPParametersAnnotations& AnnotationParameters();
RPCoordinateSystem& IdentityCoordinateSystem();

class MAnnotation : public ISAXPersist {
public:
    MAnnotation(IParametersAnnotation* parameters, bool option1, bool option2, bool option3);
    ~MAnnotation() override;

    // A new object of the same class with the same parameters and options.
    virtual MAnnotation* CreateEmpty() const = 0;
    virtual void CopyValues(const MAnnotation& other);
    // "Name" and "AnnotationParseText" (the label format).
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    IParametersAnnotation* parameters;
    bool options[3];
    RPCoordinateSystem* coordinateSystem = nullptr;
    std::wstring name;
    std::wstring labelFormat = L"%v";
    std::wstring text;
    std::vector<IMeasurementFeature*> features; // not owned
};

// Values of a measurement: its value, components and two points.
class MMeasurement : public MAnnotation {
public:
    using MAnnotation::MAnnotation;
    void CopyValues(const MAnnotation& other) override;
    double value = 0;
    double components[3] = {0, 0, 0};
    double points[2][3] = {};
};

class MMeasurementDistance : public MMeasurement {
public:
    using MMeasurement::MMeasurement;
};
class MMeasurementAngle : public MMeasurement {
public:
    using MMeasurement::MMeasurement;
};
class MMeasurementRadius : public MMeasurement {
public:
    using MMeasurement::MMeasurement;
};

template <class Derived, class Base>
class MAnnotationKind : public Base {
public:
    using Base::Base;
    MAnnotation* CreateEmpty() const override
    {
        return new Derived(this->parameters, this->options[0], this->options[1], this->options[2]);
    }
};

#define OLD_MEASUREMENT_CLASS(Name, Base, Element)                     \
    class Name final : public MAnnotationKind<Name, Base> {             \
    public:                                                             \
        using MAnnotationKind<Name, Base>::MAnnotationKind;             \
        static constexpr const wchar_t* kElement = Element;             \
    };
OLD_MEASUREMENT_CLASS(MMeasurementDistancePointToPoint, MMeasurementDistance, L"MeasurementDistancePointToPoint")
OLD_MEASUREMENT_CLASS(MMeasurementDistancePointToLine, MMeasurementDistance, L"MeasurementDistancePointToLine")
OLD_MEASUREMENT_CLASS(MMeasurementDistancePointToPlane, MMeasurementDistance, L"MeasurementDistancePointToPlane")
OLD_MEASUREMENT_CLASS(MMeasurementDistanceLineToLine, MMeasurementDistance, L"MeasurementDistanceLineToLine")
OLD_MEASUREMENT_CLASS(MMeasurementDistanceLineToPlane, MMeasurementDistance, L"MeasurementDistanceLineToPlane")
OLD_MEASUREMENT_CLASS(MMeasurementDistancePlaneToPlane, MMeasurementDistance, L"MeasurementDistancePlaneToPlane")
OLD_MEASUREMENT_CLASS(MMeasurementAngle3Points, MMeasurementAngle, L"MeasurementAngle3Points")
OLD_MEASUREMENT_CLASS(MMeasurementAngleLineToLine, MMeasurementAngle, L"MeasurementAngleLineToLine")
OLD_MEASUREMENT_CLASS(MMeasurementAngleLineToPlane, MMeasurementAngle, L"MeasurementAngleLineToPlane")
OLD_MEASUREMENT_CLASS(MMeasurementAnglePlaneToPlane, MMeasurementAngle, L"MeasurementAnglePlaneToPlane")
OLD_MEASUREMENT_CLASS(MMeasurementRadius3Points, MMeasurementRadius, L"MeasurementRadius3Points")
OLD_MEASUREMENT_CLASS(MMeasurementRadiusArc, MMeasurementRadius, L"MeasurementRadiusArc")
OLD_MEASUREMENT_CLASS(MMeasurementRadiusSphere, MMeasurementRadius, L"MeasurementRadiusSphere")
#undef OLD_MEASUREMENT_CLASS

class MAnnotationText final : public MAnnotationKind<MAnnotationText, MAnnotation> {
public:
    using MAnnotationKind<MAnnotationText, MAnnotation>::MAnnotationKind;
    void CopyValues(const MAnnotation& other) override;
    int32_t textAlignment = 0;
    IMeasurementFeature* anchor = nullptr;
};

// The picture shown for an attachment; empty pictures count as none.
struct AttachmentImage {
    int32_t width = 0;
    int32_t height = 0;
};

class MAnnotationAttachment final : public MAnnotationKind<MAnnotationAttachment, MAnnotation> {
public:
    MAnnotationAttachment(IParametersAnnotation* parameters, bool o1 = true, bool o2 = true, bool o3 = true);
    void CopyValues(const MAnnotation& other) override;
    // "ScreenPoint": x in the low 16 bits (unsigned), y in the high 16 bits (signed).
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // The image's rectangle from (x, y), 32 by 32 pixels without an image.
    bool HitTest(POINT p) const;
    void MoveBy(int dx, int dy);
    // A white box from (x + 2, y) to (x + 67, y + 16) with the label centred on one line,
    // cut with an ellipsis (at most 80 characters).
    void DrawLabel(HDC dc, const std::wstring& label) const;

    uint16_t x = 0;
    int16_t y = 0;
    std::unique_ptr<AttachmentImage> image;
    std::wstring file;
};

class MAnnotationDrawing : public MAnnotation {
public:
    enum Kind : int32_t { RectangleKind = 0, EllipseKind = 1, FreehandKind = 2 };
    MAnnotationDrawing(IParametersAnnotation* parameters, bool o1, bool o2, bool o3);
    void CopyValues(const MAnnotation& other) override;
    virtual int32_t GetKind() const = 0;
    // A solid pen of the pen width, highlighted in RGB(128, 0, 129), with a hollow brush.
    void Paint(HDC dc, bool highlighted) const;
    virtual bool HitTest(POINT p) const;
    void MoveBy(int dx, int dy);

    std::vector<POINT> points;
    int32_t penWidth = 1;
    MColor colour;

protected:
    virtual void Shape(HDC dc) const = 0;
};

class MAnnotationDrawingRectangle final : public MAnnotationKind<MAnnotationDrawingRectangle, MAnnotationDrawing> {
public:
    using MAnnotationKind<MAnnotationDrawingRectangle, MAnnotationDrawing>::MAnnotationKind;
    int32_t GetKind() const override { return RectangleKind; }

protected:
    void Shape(HDC dc) const override;
};

class MAnnotationDrawingEllipse final : public MAnnotationKind<MAnnotationDrawingEllipse, MAnnotationDrawing> {
public:
    using MAnnotationKind<MAnnotationDrawingEllipse, MAnnotationDrawing>::MAnnotationKind;
    int32_t GetKind() const override { return EllipseKind; }

protected:
    void Shape(HDC dc) const override;
};

class MAnnotationDrawingFreehand final : public MAnnotationKind<MAnnotationDrawingFreehand, MAnnotationDrawing> {
public:
    using MAnnotationKind<MAnnotationDrawingFreehand, MAnnotationDrawing>::MAnnotationKind;
    int32_t GetKind() const override { return FreehandKind; }
    // Closer than the pen width to a segment; never with fewer than two points.
    bool HitTest(POINT p) const override;

protected:
    void Shape(HDC dc) const override;
};

// ---- the wrappers ----

struct MeasurementResult {
    enum Kind : int32_t { Distance = 1, Radius = 2, Angle = 3, Text = 15, Attachment = 16, Drawing = 17 };
    int32_t kind = 0;
    int32_t value = 0;
    int32_t components[3] = {0, 0, 0};
    int32_t points[2][3] = {};
    float angle = 0;
    int32_t last = 0;
    std::wstring text;
};

class RPMeasurement : public ISAXPersist {
public:
    // Takes the older-model object.
    explicit RPMeasurement(MAnnotation* annotation);
    ~RPMeasurement() override;

    virtual RPMeasurement* Clone() const = 0;
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }
    virtual bool IsDetached() const { return false; }
    virtual bool IsSecondTest() const { return false; }
    virtual bool IsThirdTest() const { return true; }
    virtual void FillResultRecord(MeasurementResult& record) const = 0;
    virtual const wchar_t* GetTypeName() const { return L"OVERRIDE_ME"; }
    // "ScenePresence".
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    virtual bool IsConvertible() const { return true; }
    // An attachment takes no letter name.
    virtual bool IsAttachment() const { return false; }
    virtual bool IsText() const { return false; }
    // A distance or a radius, for the label formats with components.
    virtual int32_t ResultKind() const = 0;

    std::unique_ptr<MAnnotation> annotation;
    MSceneProperty<bool> presence{false};

protected:
    // The annotation copied into a clone.
    void CopyInto(RPMeasurement& clone) const;

private:
    uint8_t m_flag = 0;
};

class RPMeasurementDistance : public RPMeasurement {
public:
    using RPMeasurement::RPMeasurement;
    void FillResultRecord(MeasurementResult& record) const override;
    int32_t ResultKind() const override { return MeasurementResult::Distance; }
};
class RPMeasurementAngle : public RPMeasurement {
public:
    using RPMeasurement::RPMeasurement;
    void FillResultRecord(MeasurementResult& record) const override;
    int32_t ResultKind() const override { return MeasurementResult::Angle; }
};
class RPMeasurementRadius : public RPMeasurement {
public:
    using RPMeasurement::RPMeasurement;
    void FillResultRecord(MeasurementResult& record) const override;
    int32_t ResultKind() const override { return MeasurementResult::Radius; }
};

// One wrapper class per older-model measurement, built with the distance parameters and
// all three options, in the identity coordinate system.
template <class Older, class Middle>
class RPMeasureKind final : public Middle {
public:
    RPMeasureKind() : Middle(new Older(&DistanceParameters(), true, true, true))
    {
        this->annotation->coordinateSystem = &IdentityCoordinateSystem();
    }
    RPMeasurement* Clone() const override
    {
        auto* clone = new RPMeasureKind();
        this->CopyInto(*clone);
        return clone;
    }
    const wchar_t* GetTypeName() const override { return Older::kElement; }
};

using RPMeasureDistancePointToPoint = RPMeasureKind<MMeasurementDistancePointToPoint, RPMeasurementDistance>;
using RPMeasureDistancePointToLine = RPMeasureKind<MMeasurementDistancePointToLine, RPMeasurementDistance>;
using RPMeasureDistancePointToPlane = RPMeasureKind<MMeasurementDistancePointToPlane, RPMeasurementDistance>;
using RPMeasureDistanceLineToLine = RPMeasureKind<MMeasurementDistanceLineToLine, RPMeasurementDistance>;
using RPMeasureDistanceLineToPlane = RPMeasureKind<MMeasurementDistanceLineToPlane, RPMeasurementDistance>;
using RPMeasureDistancePlaneToPlane = RPMeasureKind<MMeasurementDistancePlaneToPlane, RPMeasurementDistance>;
using RPMeasureAngle3Points = RPMeasureKind<MMeasurementAngle3Points, RPMeasurementAngle>;
using RPMeasureAngleLineToLine = RPMeasureKind<MMeasurementAngleLineToLine, RPMeasurementAngle>;
using RPMeasureAngleLineToPlane = RPMeasureKind<MMeasurementAngleLineToPlane, RPMeasurementAngle>;
using RPMeasureAnglePlaneToPlane = RPMeasureKind<MMeasurementAnglePlaneToPlane, RPMeasurementAngle>;
using RPMeasurementRadius3Points = RPMeasureKind<MMeasurementRadius3Points, RPMeasurementRadius>;
using RPMeasurementRadiusArc = RPMeasureKind<MMeasurementRadiusArc, RPMeasurementRadius>;
using RPMeasurementRadiusSphere = RPMeasureKind<MMeasurementRadiusSphere, RPMeasurementRadius>;

// A measurement wrapper of an element name; null for any other name.
RPMeasurement* CreateLegacyMeasurement(const std::wstring& element);

class RPAnnotationText final : public RPMeasurement {
public:
    // With its text object in the annotation parameters and the identity coordinate system.
    RPAnnotationText();
    RPMeasurement* Clone() const override;
    void FillResultRecord(MeasurementResult& record) const override;
    const wchar_t* GetTypeName() const override { return L"AnnotationText"; }
    // The anchor feature lies on no part.
    bool IsDetached() const override;
    bool IsText() const override { return true; }
    int32_t ResultKind() const override { return MeasurementResult::Text; }

    std::unique_ptr<MFontMillimeters> font;
};

class RPAnnotationAttachment final : public RPMeasurement {
public:
    RPAnnotationAttachment(POINT screen, const std::wstring& file);
    RPMeasurement* Clone() const override;
    void FillResultRecord(MeasurementResult& record) const override;
    const wchar_t* GetTypeName() const override { return L"AnnotationAttachment"; }
    bool IsAttachment() const override { return true; }
    int32_t ResultKind() const override { return MeasurementResult::Attachment; }
    MAnnotationAttachment& Attachment() const { return static_cast<MAnnotationAttachment&>(*annotation); }
};

class RPAnnotationDrawing : public RPMeasurement {
public:
    explicit RPAnnotationDrawing(MAnnotationDrawing* drawing);
    void FillResultRecord(MeasurementResult& record) const override;
    // "ViewPoint", its "Data" (the 268-byte view record) and "ScenePresence".
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    int32_t ResultKind() const override { return MeasurementResult::Drawing; }
    MAnnotationDrawing& Drawing() const { return static_cast<MAnnotationDrawing&>(*annotation); }

    ViewRecord viewPoint;
};

template <class Older>
class RPAnnotationDrawingKind final : public RPAnnotationDrawing {
public:
    explicit RPAnnotationDrawingKind(const std::vector<POINT>& points = {});
    RPMeasurement* Clone() const override
    {
        auto* clone = new RPAnnotationDrawingKind(Drawing().points);
        CopyInto(*clone);
        clone->viewPoint = viewPoint;
        return clone;
    }
    const wchar_t* GetTypeName() const override;
};

using RPAnnotationDrawingRectangle = RPAnnotationDrawingKind<MAnnotationDrawingRectangle>;
using RPAnnotationDrawingEllipse = RPAnnotationDrawingKind<MAnnotationDrawingEllipse>;
using RPAnnotationDrawingFreehand = RPAnnotationDrawingKind<MAnnotationDrawingFreehand>;

class RPMeasureDatabase {
public:
    RPMeasureDatabase();
    RPMeasureDatabase(const RPMeasureDatabase&) = delete;
    RPMeasureDatabase& operator=(const RPMeasureDatabase&) = delete;
    ~RPMeasureDatabase();

    // Names it (unless a text or an attachment), sets its label format, marks it present
    // in the current legacy scene and appends it.
    void Add(RPMeasurement* measurement);
    void AddFeature(IMeasurementFeature* feature);
    // Its features are taken out of the feature list and deleted (those still in it).
    void Remove(size_t index);
    void Clear();

    // The automatic name of number n: A .. Z, AA .. ZZ, AAA ...
    static std::wstring LetterName(uint32_t n);
    static uint32_t& NameCounter();

    const std::vector<std::unique_ptr<RPMeasurement>>& GetMeasurements() const { return m_measurements; }
    const std::vector<std::unique_ptr<IMeasurementFeature>>& GetFeatures() const { return m_features; }

private:
    std::vector<std::unique_ptr<RPMeasurement>> m_measurements;
    std::vector<std::unique_ptr<IMeasurementFeature>> m_features;
};

} // namespace Old
