#pragma once
// A trimmed face of a boundary representation: one surface and the trimming loops that cut
// the face's part of it. Triangulate turns it into triangles of one surface of an output
// mesh, records the road taken in the result's trace and paints the face colour.
//
// Step results: 1 success, 0 failure, 2 an exception was caught; a 0 or 2 of a step becomes
// the running status.
#include <cstdint>
#include <string>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/core/MCADEntity.h"
#include "cad/core/MCADParameters.h"
#include "cad/core/MCADTriangulationResult.h"
#include "cad/field/MCADUVField.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

class MStlSurface;

class MCADFace : public MCADEntityTransformable {
public:
    static AClass& Class();
    MCADFace();
    ~MCADFace() override;

    virtual int Triangulate(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    // With default parameters of this chord length; they have no output surface, so the
    // answer is 0 (see Triangulate).
    virtual int TriangulateWithTolerance(const int& chordLength);
    virtual void SetDefaultName(int index);
    // The name, or "Face" without one; " (index)" appended when index >= 0.
    virtual std::wstring GetDisplayName(int index) const;
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const;
    virtual void CopyFrom(const MCADFace& other);
    virtual void SetSurface(MCADSurface* surface);
    virtual void SetOrientation(const int& orientation)
    {
        m_orientation = orientation;
        Touch();
    }
    virtual int GetOrientation() const { return m_orientation; }
    virtual bool IsValid() const;
    virtual bool HasUVSurface() const { return dynamic_cast<const MCADUVSurface*>(m_surface.Get()) != nullptr; }
    virtual int GetLoopCount() const { return int(m_loops.size()); }
    virtual MCADLoopList::iterator LoopsBegin() { return m_loops.begin(); }
    virtual MCADLoopList::const_iterator LoopsBegin() const { return m_loops.begin(); }
    virtual MCADLoopList::iterator LoopsLast() { return m_loops.empty() ? m_loops.end() : std::prev(m_loops.end()); }
    virtual MCADLoopList::const_iterator LoopsLast() const
    {
        return m_loops.empty() ? m_loops.end() : std::prev(m_loops.end());
    }
    virtual MCADLoopList::iterator LoopsEnd() { return m_loops.end(); }
    virtual MCADLoopList::const_iterator LoopsEnd() const { return m_loops.end(); }
    virtual MCADLoop* CreateLoop();
    virtual void RemoveLoop(MCADLoop* loop);
    virtual void ClearLoops();
    virtual bool HasLoops() const { return !m_loops.empty() && m_loops.IsValid(); }
    virtual void CopyLoopsTo(MCADLoopList& target, const bool& alternative) const;
    virtual void ClearOutputSurface(MStlSurface* surface);
    virtual void ResetLoops();
    virtual int WriteTriangles(MCADTriangulationResult& result, MCADUVField& field,
                               const MCADTriangulationParameters& parameters);
    void SetScale(const double& scale, const bool& propagate) override;

    MCADSurface* GetSurface() const { return m_surface.Get(); }
    MCADUVSurface* GetUVSurface() const { return dynamic_cast<MCADUVSurface*>(m_surface.Get()); }
    MCADLoopList& GetLoops() { return m_loops; }
    const MCADLoopList& GetLoops() const { return m_loops; }
    MCADLoopList& GetWorkLoops() { return m_workLoops; }
    const MCADLoopList& GetWorkLoops() const { return m_workLoops; }

private:
    int RunMethod(MCADTriangulationParameters& parameters, MCADTriangulationResult& result);
    int TriangulateAndTrim(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    int CorrectLoops(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    int PrepareLoops(MCADLoopList& loops, MCADTriangulationResult& result,
                     const MCADTriangulationParameters& parameters);
    int TriangulateLoopBounds(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    int TriangulateWithinBounds(const MCADUVRectangle& rectangle, MCADTriangulationResult& result,
                                const MCADTriangulationParameters& parameters);
    int TriangulateUntrimmed(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    int TriangulateWholeSurface(MCADTriangulationResult& result, MCADUVField& field,
                                const MCADTriangulationParameters& parameters);
    int TriangulateTransformedSurface(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    void StoreTrimmingCurves(const MCADTriangulationParameters& parameters);
    void ApplyFaceColour(const MCADTriangulationParameters& parameters);
    // Colour 3 or 4 of the parameters when fallbacks are coloured and the face has none.
    void ApplyFallbackColour(const MCADTriangulationParameters& parameters, int number);
    void DetachLoop(MCADLoop* loop);

    AHandle<MCADSurface> m_surface;
    int32_t m_orientation = 0;
    MCADLoopList m_loops;
    MCADLoopList m_workLoops;
};

// Writes a colour (components clamped to 0..1) as R | G << 8 | B << 16 into the output
// mesh: per surface into the named mask ("cad_face_colors" when the name is empty), else
// per triangle into every triangle of the surface that has no colour yet. A mask of that
// name of another kind is left alone and nothing is written.
void PaintCadSurfaceColour(const MCADColour& colour, const MCADTriangulationParameters& parameters);
// The packed value of a colour: each component clamped to 0..1, times 255, plus 0.5.
uint32_t PackCadColour(const MCADColour& colour);
