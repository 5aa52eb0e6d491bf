/*
 * Keeps the settings of a triangulation as nested value blocks. The segmentation block contains
 * the projection block and forwards its maximum distance, start point and start rule to it; the
 * triangulation block contains the segmentation block in turn and takes logging from its base. A
 * value that can be reached by two routes is stored once, so a change made through
 * GetSegmentation() or GetProjection() shows at once in the forwarding getters. Angles are kept in
 * radians, except for the maximum angle, which is in degrees. The log plug-in and the output
 * surface are plain pointers that the blocks do not delete.
 */
#pragma once
// The option blocks of one face triangulation: logging (MCADOption), the projection options
// (MCADUVSurfaceProjectionParameters), the sampling of curves and surfaces
// (MCADSegmentationParameters) and the whole triangulation (MCADTriangulationParameters).
// Lengths are internal units unless a name says millimetres.
#include <cstdint>
#include <string>

#include "cad/core/MCADEntity.h"

// The header stores and passes these two classes by pointer, so a declaration is enough here.
class MLogPlugIn;
class MStlSurface;

// The logging state a derived option block carries along. The plug-in is borrowed: it has to
// outlive this block and each copy that may still log through it.
class MCADOption {
public:
    MCADOption() = default;
    MCADOption(const MCADOption&) = default;
    MCADOption& operator=(const MCADOption&) = default;
    virtual ~MCADOption() = default;
    // Copies the pointer, not the plug-in, so both blocks log to the same object afterwards. This
    // version takes the logging state alone; the fields of a derived block keep their values.
    virtual void CopyOptionFrom(const MCADOption& other)
    {
        m_logPlugIn = other.m_logPlugIn;
        m_logEnabled = other.m_logEnabled;
    }
    virtual void SetLogPlugIn(MLogPlugIn* plugIn) { m_logPlugIn = plugIn; }
    // Drops the plug-in as well as the flag, so a caller that wants to log after a reset has to
    // set both again.
    virtual void Reset()
    {
        m_logPlugIn = nullptr;
        m_logEnabled = false;
    }
    // Reports the flag alone; true does not mean that a plug-in is present.
    virtual bool IsLogEnabled() const { return m_logEnabled; }

    void SetLogEnabled(bool enabled) { m_logEnabled = enabled; }
    MLogPlugIn* GetLogPlugIn() const { return m_logPlugIn; }
    // The warning is written when the log flag is set and a plug-in is present.
    void LogWarning(const wchar_t* text) const;
    void LogError(const wchar_t* text) const;

protected:
    MLogPlugIn* m_logPlugIn = nullptr;
    bool m_logEnabled = false;
};

struct MCADUVPoint {
    double u = 0.0;
    double v = 0.0;
};

class MCADUVSurfaceProjectionParameters {
public:
    MCADUVSurfaceProjectionParameters() = default;
    MCADUVSurfaceProjectionParameters(const MCADUVSurfaceProjectionParameters&) = default;
    MCADUVSurfaceProjectionParameters& operator=(const MCADUVSurfaceProjectionParameters&) = default;

    // Assigns a fresh object, which makes the member initialisers the one place for the defaults:
    // maximum distance 100, 30 iterations, global search on and no start point. The assignment
    // covers the fields of this class, so a derived class with fields of its own has to reset
    // those itself.
    virtual void Reset() { *this = MCADUVSurfaceProjectionParameters(); }
    // Takes the start point together with its flag, so a source without a start point also clears
    // one that was set here.
    virtual void Assign(const MCADUVSurfaceProjectionParameters& other) { *this = other; }
    virtual ~MCADUVSurfaceProjectionParameters() = default;
    virtual void SetMaxDistance(double distance) { m_maxDistance = distance; }
    virtual double GetMaxDistance() const { return m_maxDistance; }
    virtual void SetStartAtFirst(bool atFirst) { m_startAtFirst = atFirst; }
    virtual bool GetStartAtFirst() const { return m_startAtFirst; }
    // Raises the flag along with the point. Setting (0, 0) does not clear it again; Reset does,
    // and so does assigning a block that has no start point.
    virtual void SetStartPoint(double u, double v)
    {
        m_startPoint = {u, v};
        m_hasStartPoint = true;
    }
    // Returns (0, 0) while no point is set. As that can also be a real start point, HasStartPoint
    // has to be asked to tell the two apart.
    virtual const MCADUVPoint& GetStartPoint() const { return m_startPoint; }
    virtual bool HasStartPoint() const { return m_hasStartPoint; }
    virtual void SetAllowGlobalSearch(bool allow) { m_allowGlobalSearch = allow; }
    virtual bool GetAllowGlobalSearch() const { return m_allowGlobalSearch; }
    virtual void SetKeepNearStart(bool keep) { m_keepNearStart = keep; }
    virtual bool GetKeepNearStart() const { return m_keepNearStart; }
    virtual void SetIterations(int32_t iterations) { m_iterations = iterations; }
    virtual int32_t GetIterations() const { return m_iterations; }

private:
    double m_maxDistance = 100.0;
    int32_t m_iterations = 30;
    bool m_allowGlobalSearch = true;
    bool m_keepNearStart = true;
    MCADUVPoint m_startPoint;
    bool m_hasStartPoint = false;
    bool m_startAtFirst = true;
};

class MCADSegmentationParameters {
public:
    // Reset supplies the start values, so the zeros at the members hold only until it has run.
    // Called from a constructor, it is the Reset of this class that runs, not an override in a
    // derived class.
    MCADSegmentationParameters() { Reset(); }
    MCADSegmentationParameters(const MCADSegmentationParameters&) = default;
    MCADSegmentationParameters& operator=(const MCADSegmentationParameters&) = default;

    virtual double GetSegmentLength() const { return m_segmentLength; }
    virtual double GetMaxDistance() const { return m_projection.GetMaxDistance(); }
    virtual void SetSegmentLength(double length) { m_segmentLength = length; }
    virtual void SetMaxDistance(double distance) { m_projection.SetMaxDistance(distance); }
    virtual ~MCADSegmentationParameters() = default;
    virtual double GetPointTolerance() const { return m_pointTolerance; }
    virtual void SetPointTolerance(double tolerance) { m_pointTolerance = tolerance; }
    virtual void SetDistance3D(double distance) { m_distance3D = distance; }
    virtual double GetDistance3D() const { return m_distance3D; }
    // Goes through the projection's setter and so raises its start point flag too, which can be
    // read with GetProjection().HasStartPoint().
    virtual void SetStartPoint(double u, double v) { m_projection.SetStartPoint(u, v); }
    virtual const MCADUVPoint& GetStartPoint() const { return m_projection.GetStartPoint(); }
    virtual void SetFlag(bool flag) { m_flag = flag; }
    virtual bool GetFlag() const { return m_flag; }
    virtual double GetMaxLength() const { return m_maxLength; }
    virtual void SetMaxLength(double length) { m_maxLength = length; }
    virtual double GetAngle() const { return m_angle; }
    virtual void SetAngle(double radians) { m_angle = radians; }
    // Converts before storing, so GetAngle returns radians whichever setter was used: 90 degrees
    // is kept as about 1.5708.
    virtual void SetAngleDegrees(double degrees) { m_angle = degrees * 3.141592653589793 / 180.0; }
    virtual void Reset();
    virtual void SetStartAtFirst(bool atFirst) { m_projection.SetStartAtFirst(atFirst); }
    virtual bool GetStartAtFirst() const { return m_projection.GetStartAtFirst(); }
    // Takes an eighth of the segment length, so a length of 2.0 gives a distance of 0.25. The
    // value is worked out once from the length of this moment: call it after SetSegmentLength, and
    // again when the length changes. A later SetMaxDistance replaces the result.
    virtual void SetMaxDistanceFromSegmentLength() { m_projection.SetMaxDistance(m_segmentLength / 8.0); }

    // The reference points into this object and must not be kept longer than the object lives.
    MCADUVSurfaceProjectionParameters& GetProjection() { return m_projection; }
    const MCADUVSurfaceProjectionParameters& GetProjection() const { return m_projection; }

private:
    double m_angle = 0.0;
    double m_maxLength = 0.0;
    bool m_flag = true;
    double m_segmentLength = 0.0;
    double m_pointTolerance = 0.0;
    double m_distance3D = 0.0;
    MCADUVSurfaceProjectionParameters m_projection;
};

class MCADTriangulationParameters : public MCADOption {
public:
    MCADTriangulationParameters() { ResetTriangulation(); }
    // The members of this class are first built from their initialisers and then filled by
    // CopyFrom. A new member therefore has to be handled in CopyFrom, or copies will silently
    // carry its initial value.
    MCADTriangulationParameters(const MCADTriangulationParameters& other) : MCADOption(other) { CopyFrom(other); }
    // CopyFrom is virtual, so assigning to a derived object through this type runs the derived
    // version. Self-assignment is not filtered out: CopyFrom then gets the object as its own
    // source and has to cope with that.
    MCADTriangulationParameters& operator=(const MCADTriangulationParameters& other)
    {
        CopyFrom(other);
        return *this;
    }

    void Reset() override;
    virtual void SetChordLength(const double& length);
    virtual double GetChordLength() const { return m_chordLength; }
    // Millimetres: multiplied by the internal unit scale and rounded half away from zero.
    virtual void SetChordLengthMm(double millimetres);
    virtual double GetChordLengthMm() const;
    virtual void SetOptionF(bool value) { m_optionF = value; }
    virtual bool GetOptionF() const { return m_optionF; }
    // A new divisor applies the current chord length again.
    virtual void SetChordDivisor(double divisor);
    virtual double GetChordDivisor() const { return m_chordDivisor; }
    virtual void CopyFrom(const MCADTriangulationParameters& other);
    virtual double GetDistance3D() const { return m_segmentation.GetDistance3D(); }
    virtual double GetVertexTolerance() const { return m_vertexTolerance; }
    virtual double GetEdgeTolerance() const { return m_edgeTolerance; }
    virtual void SetAnalysisTolerance(double tolerance) { m_analysisTolerance = tolerance; }
    virtual double GetAnalysisTolerance() const { return m_analysisTolerance; }
    virtual void SetAngleTolerance(double radians) { m_angleTolerance = radians; }
    virtual double GetAngleTolerance() const { return m_angleTolerance; }
    virtual bool GetRefine() const { return m_refine; }
    virtual MStlSurface* GetOutputSurface() const { return m_outputSurface; }
    // Stores the pointer only; the caller keeps the surface alive for as long as this block is
    // used to reach it.
    virtual void SetOutputSurface(MStlSurface* surface) { m_outputSurface = surface; }
    virtual bool GetOptionC() const { return m_optionC; }
    virtual void SetOptionC(bool value) { m_optionC = value; }
    virtual bool GetOptionD() const { return m_optionD; }
    virtual void SetOptionD(bool value) { m_optionD = value; }
    virtual const std::wstring& GetOptionText() const { return m_optionText; }
    virtual void SetOptionText(const std::wstring& text) { m_optionText = text; }
    // A second name for the same value. It calls the virtual GetChordLengthMm, so an override of
    // that method changes both.
    virtual double GetChordLengthInMm() const { return GetChordLengthMm(); }
    virtual bool GetApplyColour() const { return m_applyColour; }
    virtual void SetApplyColour(bool value) { m_applyColour = value; }
    virtual bool GetOptionE() const { return m_optionE; }
    virtual void SetOptionE(bool value) { m_optionE = value; }
    virtual void SetOptionB(bool value) { m_optionB = value; }
    virtual bool GetOptionB() const { return m_optionB; }
    virtual void SetMethod(int32_t method) { m_method = method; }
    virtual int32_t GetMethod() const { return m_method; }
    // The stored maximum angle is in degrees, so 45 comes out as about 0.7854. The angle tolerance
    // is a separate value and is returned without conversion.
    virtual double GetMaxAngleRadians() const { return m_maxAngle / 180.0 * 3.141592653589793; }
    virtual void SetOptionCount(int32_t count) { m_optionCount = count; }
    virtual int32_t GetOptionCount() const { return m_optionCount; }
    // Read from the segmentation block, so a SetMaxLength made there is visible here without a
    // further step.
    virtual double GetMaxSegmentLength() const { return m_segmentation.GetMaxLength(); }
    virtual double GetMaxSegmentLengthMm() const;
    virtual void SetMaxSegmentLengthMm(double millimetres);
    virtual void SetSegmentationFlag(bool flag) { m_segmentation.SetFlag(flag); }
    virtual bool GetSegmentationFlag() const { return m_segmentation.GetFlag(); }
    virtual void SetMaxTriangles(int32_t count) { m_maxTriangles = count; }
    virtual int32_t GetMaxTriangles() const { return m_maxTriangles; }
    virtual void SetMaxGenerations(int32_t count) { m_maxGenerations = count; }
    virtual int32_t GetMaxGenerations() const { return m_maxGenerations; }
    virtual void SetLimitMedium(int32_t value) { m_limitMedium = value; }
    virtual int32_t GetLimitMedium() const { return m_limitMedium; }
    virtual void SetReverse(bool reverse) { m_reverse = reverse; }
    virtual bool GetReverse() const { return m_reverse; }
    virtual void SetUseLoopDirection(bool use) { m_useLoopDirection = use; }
    virtual bool GetUseLoopDirection() const { return m_useLoopDirection; }
    // In radians and taken from the segmentation block; it is independent of both the maximum
    // angle and the angle tolerance.
    virtual double GetSegmentationAngle() const { return m_segmentation.GetAngle(); }
    virtual void SetAdvancedCorrection(bool enabled) { m_advancedCorrection = enabled; }
    virtual bool IsAdvancedCorrectionEnabled() const { return m_advancedCorrection; }

    // Colours and masks.
    bool GetColourFallbacks() const { return m_colourFallbacks; }
    void SetColourFallbacks(bool value) { m_colourFallbacks = value; }
    // Colours 1 to 4; 3 and 4 are the fallback colours.
    const MCADColour& GetColour(int number) const { return m_colours[(number - 1) & 3]; }
    // The mask keeps the index inside the array for numbers outside the range as well: 1 gives
    // index 0 and 4 gives index 3, while 5 wraps to 0 and 0 wraps to 3. GetColour maps in the same
    // way, so a wrapped number reads back what it wrote.
    void SetColour(int number, const MCADColour& colour) { m_colours[(number - 1) & 3] = colour; }
    bool GetTriangleColours() const { return m_triangleColours; }
    void SetTriangleColours(bool value) { m_triangleColours = value; }
    bool GetSurfaceColours() const { return m_surfaceColours; }
    void SetSurfaceColours(bool value) { m_surfaceColours = value; }
    bool GetVertexColours() const { return m_vertexColours; }
    const std::wstring& GetSurfaceColourMask() const { return m_surfaceColourMask; }
    void SetSurfaceColourMask(const std::wstring& name) { m_surfaceColourMask = name; }
    const std::wstring& GetTriangleColourMask() const { return m_triangleColourMask; }
    const std::wstring& GetVertexColourMask() const { return m_vertexColourMask; }
    bool GetStoreTrimmingCurves() const { return m_storeTrimmingCurves; }
    void SetStoreTrimmingCurves(bool value) { m_storeTrimmingCurves = value; }
    int32_t GetBorderSegmentMode() const { return m_borderSegmentMode; }
    double GetProjectionDivisor() const { return m_projectionDivisor; }

    MCADSegmentationParameters& GetSegmentation() { return m_segmentation; }
    const MCADSegmentationParameters& GetSegmentation() const { return m_segmentation; }

private:
    // Not virtual, so it does the same work whatever the derived type. The constructor relies on
    // it, because a virtual call made there would not reach an override.
    void ResetTriangulation();

    // The constructor calls ResetTriangulation after these initialisers, so they are the final
    // start values only for members which that method leaves alone.
    bool m_colourFallbacks = true;
    // Index 0 holds colour 1, so the two fallback colours are at indices 2 and 3.
    MCADColour m_colours[4];
    bool m_advancedCorrection = true;
    bool m_triangleColours = true;
    bool m_surfaceColours = true;
    bool m_vertexColours = true;
    std::wstring m_surfaceColourMask;
    std::wstring m_triangleColourMask;
    std::wstring m_vertexColourMask;
    int32_t m_optionCount = 0;
    MStlSurface* m_outputSurface = nullptr;
    int32_t m_maxTriangles = 0;
    int32_t m_limitMedium = 0;
    int32_t m_maxGenerations = 0;
    bool m_refine = true;
    double m_chordLength = 0.0;
    double m_chordDivisor = 1.0;
    double m_projectionDivisor = 8.0;
    // Held by value, so two triangulation blocks do not share sampling or projection settings.
    MCADSegmentationParameters m_segmentation;
    bool m_optionB = true;
    double m_vertexTolerance = 0.0;
    double m_edgeTolerance = 0.0;
    double m_analysisTolerance = 0.0;
    // In degrees, unlike the angle tolerance below; GetMaxAngleRadians converts it.
    double m_maxAngle = 0.0;
    double m_angleTolerance = 0.0;
    bool m_reverse = true;
    bool m_optionC = true;
    bool m_optionD = false;
    std::wstring m_optionText;
    bool m_applyColour = true;
    // Left alone by Reset.
    bool m_optionE = false;
    bool m_storeTrimmingCurves = true;
    int32_t m_method = 1;
    bool m_optionF = false;
    int32_t m_borderSegmentMode = 2;
    bool m_useLoopDirection = true;
};
