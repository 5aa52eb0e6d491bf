/*
 * Reads fixed-function OpenGL state into a caller's record and writes it back, in nested layers:
 * the stream pair wraps the face pair, which wraps the material pair. Each face-state save also
 * pushes one entry on the attribute stack and its restore pops it, so the calls must pair up and
 * nest with the same context current. The depth offset is kept apart from the record and set
 * straight from the render mode.
 */
#include "render/gl/DrawStateOGL.h"

void SaveOGLMaterials(OGLMaterialRecord& r)
{
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, r.frontDiffuse);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, r.backDiffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, r.frontAmbient);
    glGetMaterialfv(GL_BACK, GL_AMBIENT, r.backAmbient);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, r.frontSpecular);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, r.backSpecular);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &r.frontShininess);
    glGetMaterialfv(GL_BACK, GL_SHININESS, &r.backShininess);
}

void RestoreOGLMaterials(const OGLMaterialRecord& r)
{
    glMaterialfv(GL_BACK, GL_DIFFUSE, r.backDiffuse);
    glMaterialfv(GL_BACK, GL_AMBIENT, r.backAmbient);
    glMaterialfv(GL_BACK, GL_SPECULAR, r.backSpecular);
    glMaterialf(GL_BACK, GL_SHININESS, r.backShininess);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, r.frontDiffuse);
    glMaterialfv(GL_FRONT, GL_AMBIENT, r.frontAmbient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, r.frontSpecular);
    glMaterialf(GL_FRONT, GL_SHININESS, r.frontShininess);
}

void SaveOGLFaceState(OGLStreamDrawState& s)
{
    SaveOGLMaterials(s.materials);
    // GL_LIGHTING_BIT carries neither culling, current colour, edge flag nor polygon mode, so
    // those are read one by one below.
    glPushAttrib(GL_LIGHTING_BIT);
    s.culling = glIsEnabled(GL_CULL_FACE);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetBooleanv(GL_EDGE_FLAG, &s.edgeFlag);
    glGetIntegerv(GL_POLYGON_MODE, s.polygonModes);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFaceMode);
}

void RestoreOGLFaceState(const OGLStreamDrawState& s)
{
    glPopAttrib();
    RestoreOGLMaterials(s.materials);
    if (s.culling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glColor4fv(s.colour);
    glEdgeFlag(s.edgeFlag);
    glPolygonMode(GL_FRONT, GLenum(s.polygonModes[0]));
    glPolygonMode(GL_BACK, GLenum(s.polygonModes[1]));
    glCullFace(GLenum(s.cullFaceMode));
}

void SaveOGLStreamDrawState(OGLStreamDrawState& s, const IVRender& render)
{
    SaveOGLFaceState(s);
    s.renderMode = render.GetRenderMode();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
}

void RestoreOGLStreamDrawState(IVRender& render, const OGLStreamDrawState& s)
{
    RestoreOGLFaceState(s);
    render.ExchangeRenderMode(s.renderMode);
    // Set after the exchange, so that the saved mask is what stands at the end.
    glDepthMask(s.depthWrites);
}

void ApplyOGLDepthOffset(const IVRender& render)
{
    if (!render.GetRenderModeFlag()) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.f, 1.f);
    } else if (render.GetRenderModeValue() == 1) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    } else {
        // With the flag set, value 3 gives 1 - 3 = -2, which lowers the depth of the polygons, and
        // value 0 gives 1, which raises it. The offset stays in force afterwards, as no save
        // function here records it.
        const float offset = 1.f - float(render.GetRenderModeValue());
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(offset, offset);
    }
}
