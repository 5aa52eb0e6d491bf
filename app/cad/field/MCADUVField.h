#pragma once
// The triangulation of one face's UV domain, which the face's surface fills and the
// trimming loops cut. Only its frame is here: the field's own triangulation lands with the
// field, and until then a field holds no triangle, trims nothing and writes nothing.
#include <cstdint>

#include "cad/core/MCADParameters.h"
#include "cad/core/MCADTriangulationResult.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADFace;
class MCADLoopList;
class MCADUVSurface;
class MStlBase;
class MStlSurface;

class MCADUVField : public MCADUVSurfaceLimits {
public:
    MCADUVField(MCADFace* face, MStlBase* mesh);
    ~MCADUVField() override = default;
    MCADUVField(const MCADUVField&) = delete;
    MCADUVField& operator=(const MCADUVField&) = delete;

    virtual void SetSameSense(bool sameSense) { m_sameSense = sameSense; }
    virtual bool IsSameSense() const { return m_sameSense; }
    virtual void SetDomain(const MCADUVRectangle& rectangle) { CopyFrom(rectangle); }

    // Inserts the loops, trims and refines: 1 success, 0 failure, 2 error.
    int Trim(MCADLoopList& loops, MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // The triangles written into the output surface.
    int WriteTriangles(MStlSurface* surface);

    MStlBase* GetMesh() const { return m_mesh; }
    MCADUVSurface* GetSurface() const { return m_surface; }
    MCADFace* GetFace() const { return m_face; }

    bool m_sameSense = true;

private:
    MStlBase* m_mesh;
    MCADUVSurface* m_surface = nullptr;
    MCADFace* m_face;
};
