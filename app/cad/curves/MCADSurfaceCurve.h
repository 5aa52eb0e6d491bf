/*
 * Lets one parameter t be turned into a UV point, a 3D point or lists of both for a curve tied to
 * a surface. The base class shares the surface handle and declares the evaluation and tessellation
 * calls; each concrete class adds a handle to its defining curve and overrides the calls whose
 * work depends on which side is given. With a UV curve the data runs from t to UV and through the
 * surface to 3D; with a 3D curve it runs from t to the 3D point and back to UV by projection.
 * Results that hold both UV and 3D therefore draw on two objects, the surface and the defining
 * curve, which can be set singly or in one call.
 */
#pragma once
// Curves lying on a UV surface, the trimming curves of fins. MCAD3DVUVSurfaceCurve (abstract)
// holds the surface and produces parameters, UV points and 3D points in step (tessellation);
// MCAD3DVUVSurfaceCurve2DBased is defined by a UV curve (3D points are the surface's),
// MCAD3DVUVSurfaceCurve3DBased by a 3D curve (UV points are projections onto the surface).
//
// The surface is only declared here: surfaces sit above curves, so everything that needs the
// surface's definition (its handle's copies and releases included) lives in the source.
#include <cstdint>
#include <string>

#include "cad/core/CadObject.h"
#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADParameters.h"
#include "cad/curves/MCAD2DCurve.h"
#include "cad/curves/MCAD3DCurve.h"

class MCADUVSurface;

// A further kind of surface curve has to supply the pure virtual calls: the UV ends, the UV and
// combined evaluations, the UV point search, the representation kind, and the two tessellations
// TessellateRange and TessellateBySurface. The other tessellation forms have a definition in this
// class and are overridden only where a derived class needs its own way.
class MCAD3DVUVSurfaceCurve : public MCAD3DVCurve {
public:
    static AClass& Class();
    ~MCAD3DVUVSurfaceCurve() override;

    // Points of the range in the curve's own coordinates.
    virtual void PointsInRange(MCADPoint3dDoubleList& points, double a, double b) const;
    // The model coordinate form is the one both derived classes override; PointsInRange is left to
    // this class for both of them.
    virtual void PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const;
    // Defined once here for both representations, while each derived class overrides
    // SampleAdaptiveInModel with its own sampling.
    void SampleAdaptive(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                        const MCADSegmentationParameters& segmentation) const override;

    virtual bool IsSurfaceValid() const;
    virtual void SetTag(int32_t value) { m_tag = value; }
    int32_t GetTag() const { return m_tag; }
    // The reverse of EvaluateUV: a UV point goes in and t comes out through the reference. Test
    // the result before using t, since false means that no parameter met the tolerance.
    virtual bool FindParameterOfUVPoint(double& t, const MCADUV& uv, double tol) const = 0;
    // 1 defined by a UV curve, 2 by a 3D curve.
    virtual int GetRepresentationKind() const = 0;
    virtual int ProjectOntoSurface(double a, double b, double maxDistance) const;
    virtual int ForwardSurfaceQuery() const;
    // Takes any surface curve, whatever its representation. The AssignSurfaceCurve calls of the
    // derived classes accept only their own type and are separate virtual functions, not overrides
    // of this one.
    virtual MCAD3DVUVSurfaceCurve& CopySurfaceCurve(const MCAD3DVUVSurfaceCurve& other);
    virtual void SetSurface(MCADUVSurface* surface);
    // The pointer is borrowed, the handle keeps the reference. A caller that needs the surface
    // after this curve is gone, or after another SetSurface, must hold a handle of its own.
    MCADUVSurface* GetSurface() const { return m_surface.Get(); }

    virtual void GetStartPointUV(MCADUV& uv) const = 0;
    virtual void GetEndPointUV(MCADUV& uv) const = 0;
    // The list form of EvaluateWithUV, with the same option for the whole list. The 2D-based class
    // inherits this definition and the 3D-based class replaces it.
    virtual void EvaluatePointsWithUV(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                      const MCADParameterList_1d& params, double option) const;
    virtual void EvaluateWithUV(MCADCurvePoint& p, MCADUV& uv, double t, double option) const = 0;
    virtual void EvaluatePointsOnSurface(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                         const MCADParameterList_1d& params) const = 0;
    virtual void EvaluateForProjectionAt(MCADCurvePoint& p, MCADUV& uv, double t) const = 0;
    virtual void EvaluateUV(MCADUV& uv, double t) const = 0;

    // Tessellation: the three lists filled in step. "Scaled" multiplies the 3D points by the
    // scale factor, "FromModel" converts them from model coordinates; without a range the
    // curve's whole range is taken.
    virtual void TessellateRangePointsScaled(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points, double lo,
                                             double hi, const MCADSegmentationParameters& seg) const;
    // Entry i of each list describes the same sample: samples at 0, 0.5 and 1 give three
    // parameters, three UV points and three 3D points. Code that inserts or removes a sample must
    // do so in all the lists at the same index, or UV and 3D points no longer belong together.
    virtual void TessellateRangeScaled(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                       MCADPoint3dDoubleList& points, double lo, double hi,
                                       const MCADSegmentationParameters& seg) const;
    // The forms without a parameter list return the points only, so a caller that later needs t
    // for a sample should use a form that has params.
    virtual void TessellatePointsScaled(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                        const MCADSegmentationParameters& seg) const;
    virtual void TessellateScaled(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                  MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const;
    virtual void Tessellate(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                            const MCADSegmentationParameters& seg) const;
    virtual void TessellateWithResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                      MCADPoint3dDoubleList& points, MCADSegmentationResult& result,
                                      const MCADSegmentationParameters& seg) const;
    virtual void TessellateAll(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                               const MCADSegmentationParameters& seg) const;
    // The fullest form, with parameters, both point lists, a range and a result object. Each
    // representation implements it in its own way, so a change to the sampling of one class does
    // not reach the other.
    virtual void TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                 MCADSegmentationResult& result, double lo, double hi,
                                 const MCADSegmentationParameters& seg) const = 0;
    // The 2D-based class overrides this form as well as TessellateRange, so a change to its
    // tessellation has to be checked in both; the 3D-based class uses the definition of the base.
    virtual void TessellateRangeNoResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                         MCADPoint3dDoubleList& points, double lo, double hi,
                                         const MCADSegmentationParameters& seg) const;
    virtual void TessellateRangePoints(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points, double lo, double hi,
                                       const MCADSegmentationParameters& seg) const;
    virtual void TessellateRangeFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                          MCADPoint3dDoubleList& points, double lo, double hi,
                                          const MCADSegmentationParameters& seg) const;
    virtual void TessellateFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                     MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const;
    virtual void TessellatePointsFromModel(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                           const MCADSegmentationParameters& seg) const;
    virtual void TessellateBySurfaceFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                              MCADPoint3dDoubleList& points, double lo, double hi,
                                              const MCADSegmentationParameters& seg) const;
    // In spite of its name this form takes no lo and hi and works on the curve's whole range;
    // TessellateBySurfaceFromModel and TessellateBySurface are the ones that accept limits.
    virtual void TessellateBySurfaceOnRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                            MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const;
    virtual void TessellateBySurface(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                     MCADPoint3dDoubleList& points, double lo, double hi,
                                     const MCADSegmentationParameters& seg) const = 0;

protected:
    // Defined in the source even though it takes no arguments: a constructor must be able to
    // destroy the members already built if a later step throws, and for m_surface that needs the
    // complete surface class.
    MCAD3DVUVSurfaceCurve();
    MCAD3DVUVSurfaceCurve(const MCAD3DVUVSurfaceCurve& other);
    // The one list is both input and output, so the model coordinates are replaced. Keep a copy if
    // they are needed afterwards, and do not pass a list that has been converted already.
    void PointsFromModel(MCADPoint3dDoubleList& points) const;

    // Shared state of both representations: derived classes reach it directly, everyone else
    // through SetSurface and GetSurface.
    AHandle<MCADUVSurface> m_surface;
    int32_t m_tag = 0;
};

// The UV curve is exact here and the 3D points follow from it, so a straight UV line can still be
// a bent curve in space and needs chord refinement. Halving a chord everywhere costs 2^n - 1
// middle points after n rounds: 65535 after 16 and 131071 after 17, so a single chord would meet
// kChordEvaluationCap in the 17th round.
class MCAD3DVUVSurfaceCurve2DBased : public MCAD3DVUVSurfaceCurve {
public:
    static AClass& Class();
    // The most evaluations one chord refinement makes.
    static constexpr int32_t kChordEvaluationCap = 100000;

    MCAD3DVUVSurfaceCurve2DBased();
    ~MCAD3DVUVSurfaceCurve2DBased() override;

    MCAD3DCurve* Clone() const override;
    // Tells the representation without a cast: 1 means that GetUVCurve is there to ask, 2 means
    // GetCurve3D. The numbers are part of the interface and must stay distinct.
    int GetRepresentationKind() const override { return 1; }

    // The caller gives each end twice, as a parameter and as a UV point, so the two must agree:
    // pointA belongs to a and pointB to b.
    virtual void SetUVTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB, int32_t kind);
    // Only the end points are given here, with a tolerance in place of the parameters a and b.
    virtual void SetUVTrimByPoints(const MCADUV& pointA, const MCADUV& pointB, int32_t kind, double tol);
    virtual void AssignSurfaceCurve(const MCAD3DVUVSurfaceCurve2DBased& other);
    // Not an override, since the base class declares no SetUVCurve. The 3D-based class has a
    // function of the same name that throws, so code must know the concrete type before it calls
    // either.
    virtual void SetUVCurve(MCAD2DVCurve* curve);
    virtual void SetSurfaceAndUVCurve(MCADUVSurface* surface, MCAD2DVCurve* curve);
    virtual void UVPointsForRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, double a, double b) const;
    // Does nothing at this level: the parameter names are left out and the list keeps whatever the
    // caller had in it. A derived class can override it to add parameters.
    virtual void UVParametersForRange(MCADParameterList_1d&, double, double) const {}
    // Borrowed like the surface pointer: it is good for as long as this curve holds the same UV
    // curve.
    MCAD2DVCurve* GetUVCurve() const { return m_uvCurve.Get(); }
    virtual void PointsBySurface(MCADPoint3dDoubleList& points, double lo, double hi,
                                 const MCADSegmentationParameters& seg) const;
    virtual void ParametersAndPointsBySurface(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double lo,
                                              double hi, const MCADSegmentationParameters& seg) const;
    // Halves the chords whose middle point deviates; the number of middle points evaluated.
    virtual int32_t RefineByChord(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                  MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const;

    // A parameter of this curve is a parameter of its UV curve, so limits read earlier may no
    // longer hold once another UV curve has been set.
    double GetStartParameter() const override;
    double GetEndParameter() const override;
    double Sum() const override;
    double Length() const override;
    double Middle() const override;
    bool FindParameterOfUVPoint(double& t, const MCADUV& uv, double tol) const override;
    void GetStartPointUV(MCADUV& uv) const override;
    void GetEndPointUV(MCADUV& uv) const override;
    void EvaluateUV(MCADUV& uv, double t) const override;
    void EvaluatePoint(MCADCurvePoint& p, double t) const override;
    void EvaluateWithUV(MCADCurvePoint& p, MCADUV& uv, double t, double option) const override;
    void EvaluateForProjectionAt(MCADCurvePoint& p, MCADUV& uv, double t) const override;
    void EvaluatePointsOnSurface(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                 const MCADParameterList_1d& params) const override;
    // The surface's derivatives along the UV curve, in the surface's units over its scale.
    void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override;
    // Along a UV curve the second derivative has a part from the surface's second derivatives and
    // a part from the bend of the UV curve itself. On the plane (u, v, 0) at scale 1 with the UV
    // curve (t, t*t), d1 is (1, 2t, 0) and d2 is (0, 2, 0), although the plane's own second
    // derivatives are zero.
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override;
    // Both ends go through EndByKind and differ only in the flag, so a kind has the same meaning
    // at the start and at the end.
    void GetStartPointByKind(MCADCurvePoint& out, int32_t kind) const override { EndByKind(out, kind, false); }
    void GetEndPointByKind(MCADCurvePoint& out, int32_t kind) const override { EndByKind(out, kind, true); }
    void TessellateBySurface(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                             double lo, double hi, const MCADSegmentationParameters& seg) const override;
    void TessellateRangeNoResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                 double lo, double hi, const MCADSegmentationParameters& seg) const override;
    void TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                         MCADSegmentationResult& result, double lo, double hi,
                         const MCADSegmentationParameters& seg) const override;
    void SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                               const MCADSegmentationParameters& seg) const override;
    void SampleParameters(MCADParameterList_1d& params, double a, double b,
                          const MCADSegmentationParameters& seg) const override;
    void PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const override;
    // The parameters are the UV curve's: the list is left as it is.
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override;

private:
    // Private, so that code outside the class copies through Clone, which keeps the concrete type
    // when only a base pointer is known.
    MCAD3DVUVSurfaceCurve2DBased(const MCAD3DVUVSurfaceCurve2DBased& other);
    void EndByKind(MCADCurvePoint& out, int32_t kind, bool atEnd) const;
    // Returns a new point and leaves its argument alone, so a caller can keep the raw UV point
    // next to the one brought into the domain.
    MCADUV IntoDomain(const MCADUV& uv) const;

    AHandle<MCAD2DVCurve> m_uvCurve;
};

// The 3D curve is exact here and UV is derived by projection, so reading UV costs more than
// reading a 3D point, and finding the parameter of a UV point takes a search instead of a direct
// question to a UV curve.
class MCAD3DVUVSurfaceCurve3DBased : public MCAD3DVUVSurfaceCurve {
public:
    static AClass& Class();

    MCAD3DVUVSurfaceCurve3DBased();
    ~MCAD3DVUVSurfaceCurve3DBased() override;

    MCAD3DCurve* Clone() const override;
    int GetRepresentationKind() const override { return 2; }

    virtual void SetCurve3D(MCAD3DVCurve* curve);
    // Replaces both sources in one call, so the new curve is not left paired with the old surface
    // in between, as it can be when SetSurface and SetCurve3D are called one after the other.
    virtual void SetSurfaceAndCurve3D(MCADUVSurface* surface, MCAD3DVCurve* curve);
    virtual void AssignSurfaceCurve(const MCAD3DVUVSurfaceCurve3DBased& other);
    // A 3D-based curve has no UV curve: throws MCADException.
    [[noreturn]] virtual void SetUVCurve(MCAD2DVCurve* curve);
    MCAD3DVCurve* GetCurve3D() const { return m_curve3D.Get(); }

    void SetScale(const double& scale, const bool& propagate) override;
    int32_t CheckCurve() const override;
    void GetStartPoint(MCADCurvePoint& out) const override;
    void GetEndPoint(MCADCurvePoint& out) const override;
    void GetStartPointByKind(MCADCurvePoint& out, int32_t kind) const override;
    void GetEndPointByKind(MCADCurvePoint& out, int32_t kind) const override;
    void EvaluateInModel(MCADCurvePoint& out, double t) const override;
    void SampleParameters(MCADParameterList_1d& params, double a, double b,
                          const MCADSegmentationParameters& seg) const override;
    void PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const override;
    bool FindParameter(double& t, const MCADCurvePoint& p, double tol) const override;
    bool RefineParameter(double& t, const MCADCurvePoint& p, double tol) const override;
    void EvaluatePoint(MCADCurvePoint& p, double t) const override;
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override;
    // Never returns normally, so no code after a direct call is reached. A caller that wants the
    // first derivative of a 3D-based curve takes d1 from EvaluateSecondOrder. Through a base
    // pointer the call looks like any other, so generic code must check the representation first.
    [[noreturn]] void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override;
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override;

    void EvaluateUV(MCADUV& uv, double t) const override;
    void GetStartPointUV(MCADUV& uv) const override;
    void GetEndPointUV(MCADUV& uv) const override;
    void EvaluateWithUV(MCADCurvePoint& p, MCADUV& uv, double t, double option) const override;
    void EvaluateForProjectionAt(MCADCurvePoint& p, MCADUV& uv, double t) const override;
    void EvaluatePointsOnSurface(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                 const MCADParameterList_1d& params) const override;
    void EvaluatePointsWithUV(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                              const MCADParameterList_1d& params, double option) const override;
    void TessellateBySurface(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                             double lo, double hi, const MCADSegmentationParameters& seg) const override;
    // The 3D curve's samples with extra ones where a sampled chord passes a pole.
    void SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                               const MCADSegmentationParameters& seg) const override;
    // The samples projected, then halved where a UV step exceeds the surface's UV steps
    // (never across a period seam), at most as many new points as those steps fit the domain.
    void TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                         MCADSegmentationResult& result, double lo, double hi,
                         const MCADSegmentationParameters& seg) const override;
    // Searched with falling 3D tolerances until the UV point is met; the last parameter found.
    bool FindParameterOfUVPoint(double& t, const MCADUV& uv, double tol) const override;

private:
    MCAD3DVUVSurfaceCurve3DBased(const MCAD3DVUVSurfaceCurve3DBased& other);

    // The defining curve. The UV results are projections of its points onto m_surface, so
    // replacing either one changes them.
    AHandle<MCAD3DVCurve> m_curve3D;
};

// A UV line made through the registry, named name (the class's name when empty); null when
// none could be made. The caller's handle takes its only reference.
MCAD2DVLine* CreateLine2D(const std::wstring& name);
