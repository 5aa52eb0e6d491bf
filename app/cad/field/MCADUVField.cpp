#include "cad/field/MCADUVField.h"

#include "cad/face/MCADFace.h"
#include "cad/surfaces/MCADSurface.h"

MCADUVField::MCADUVField(MCADFace* face, MStlBase* mesh) : m_mesh(mesh), m_face(face)
{
    if (face)
        m_surface = dynamic_cast<MCADUVSurface*>(face->GetSurface());
    if (m_surface)
        CopyFrom(m_surface->GetUVLimits());
}

int MCADUVField::Trim(MCADLoopList&, MCADTriangulationResult&, const MCADTriangulationParameters&)
{
    return 0;
}

int MCADUVField::WriteTriangles(MStlSurface*)
{
    return 0;
}
