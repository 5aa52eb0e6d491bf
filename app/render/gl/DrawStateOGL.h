#pragma once
// The fixed-function state a stream or the transparency pass changes around its drawing,
// saved and put back, and the depth offset of filled and line polygons.
#include <GL/gl.h>

#include "render/Render.h"

// Front and back lighting material as OpenGL holds it.
struct OGLMaterialRecord {
    GLfloat frontDiffuse[4]{}, backDiffuse[4]{};
    GLfloat frontAmbient[4]{}, backAmbient[4]{};
    GLfloat frontSpecular[4]{}, backSpecular[4]{};
    GLfloat frontShininess = 0.f, backShininess = 0.f;
};
void SaveOGLMaterials(OGLMaterialRecord& record);
// The back face first, then the front.
void RestoreOGLMaterials(const OGLMaterialRecord& record);

// What a stream changes while it draws, besides the lighting attributes it pushes.
struct OGLStreamDrawState {
    OGLMaterialRecord materials;
    GLboolean culling = GL_FALSE;
    GLfloat colour[4]{};
    GLboolean edgeFlag = GL_TRUE;
    GLint polygonModes[2]{GL_FILL, GL_FILL}; // front, back
    GLint cullFaceMode = GL_BACK;
    RenderMode renderMode;
    GLboolean depthWrites = GL_TRUE;
};
// The materials and face state, with GL_LIGHTING_BIT pushed; the restore pops it. The
// transparency pass brackets itself so.
void SaveOGLFaceState(OGLStreamDrawState& state);
void RestoreOGLFaceState(const OGLStreamDrawState& state);
// The face state, the render mode and the depth writes.
void SaveOGLStreamDrawState(OGLStreamDrawState& state, const IVRender& render);
void RestoreOGLStreamDrawState(IVRender& render, const OGLStreamDrawState& state);

// Render-mode flag clear: filled polygons pushed back by 1; set with value 1: no offset; set
// with another value v: filled and line polygons offset by 1 - v.
void ApplyOGLDepthOffset(const IVRender& render);
