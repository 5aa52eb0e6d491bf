/*
 * Lights the front and back of each vertex in a single vertex-program run, in place of
 * fixed-function two-sided lighting. Begin checks the current OpenGL state, then looks up the
 * program of the current context, building it on first use, and binds and enables it; on false the
 * caller simply draws with fixed function. A successful Begin needs an End on the same context,
 * and the state checked must hold in between. The program list and the entry points are globals
 * used without locking.
 */
#include "render/gl/LitProgramOGL.h"

#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "platform/gl/Wgl.h"
#include "render/gl/OGLEngine.h"

namespace {

// Position as fixed function computes it, so depth, clipping and the lines drawn over the
// faces stay exactly where they were. Light 0's highlight and the back highlight are left
// out: the program is only used with a zero light 0 specular and a zero back specular.
const char kProgram[] = "!!ARBvp1.0\n"
                        "OPTION ARB_position_invariant;\n"
                        "PARAM mvit[4] = { state.matrix.modelview.invtrans };\n"
                        "PARAM sceneF = state.lightmodel.front.scenecolor;\n"
                        "PARAM sceneB = state.lightmodel.back.scenecolor;\n"
                        "PARAM vp0 = state.light[0].position;\n"
                        "PARAM vp1 = state.light[1].position;\n"
                        "PARAM half1 = state.light[1].half;\n"
                        "PARAM a0F = state.lightprod[0].front.ambient;\n"
                        "PARAM d0F = state.lightprod[0].front.diffuse;\n"
                        "PARAM a1F = state.lightprod[1].front.ambient;\n"
                        "PARAM d1F = state.lightprod[1].front.diffuse;\n"
                        "PARAM s1F = state.lightprod[1].front.specular;\n"
                        "PARAM a0B = state.lightprod[0].back.ambient;\n"
                        "PARAM d0B = state.lightprod[0].back.diffuse;\n"
                        "PARAM a1B = state.lightprod[1].back.ambient;\n"
                        "PARAM d1B = state.lightprod[1].back.diffuse;\n"
                        "PARAM shine = state.material.front.shininess;\n"
                        "TEMP n, t, dots, lit, c, b;\n"
                        "DP3 t.x, mvit[0], vertex.normal;\n"
                        "DP3 t.y, mvit[1], vertex.normal;\n"
                        "DP3 t.z, mvit[2], vertex.normal;\n"
                        "DP3 t.w, t, t;\n"
                        "RSQ t.w, t.w;\n"
                        "MUL n.xyz, t, t.w;\n"
                        "DP3 dots.x, n, vp0;\n"
                        "DP3 dots.y, n, vp1;\n"
                        "DP3 dots.z, n, half1;\n"
                        "MOV t.x, dots.y;\n"
                        "MOV t.y, dots.z;\n"
                        "MOV t.w, shine.x;\n"
                        "LIT lit, t;\n"
                        "MAX t.x, dots.x, 0;\n"
                        "MOV c, sceneF;\n"
                        "ADD c.xyz, c, a0F;\n"
                        "MAD c.xyz, t.x, d0F, c;\n"
                        "ADD c.xyz, c, a1F;\n"
                        "MAD c.xyz, lit.y, d1F, c;\n"
                        "MAD c.xyz, lit.z, s1F, c;\n"
                        "MOV result.color.front.primary, c;\n"
                        "MAX t.x, -dots.x, 0;\n"
                        "MAX t.y, -dots.y, 0;\n"
                        "MOV b, sceneB;\n"
                        "ADD b.xyz, b, a0B;\n"
                        "MAD b.xyz, t.x, d0B, b;\n"
                        "ADD b.xyz, b, a1B;\n"
                        "MAD b.xyz, t.y, d1B, b;\n"
                        "MOV result.color.back.primary, b;\n"
                        "END\n";

struct EntryPoints {
    PFNGLGENPROGRAMSARBPROC gen = nullptr;
    PFNGLBINDPROGRAMARBPROC bind = nullptr;
    PFNGLPROGRAMSTRINGARBPROC string = nullptr;
    bool Complete() const { return gen && bind && string; }
};
// Resolved with a context current, dropped with the contexts.
EntryPoints g_gl;

// One program per context (the window and the bitmap context share nothing); 0 where it
// was refused, so that it is not tried again.
struct Built {
    HGLRC context;
    GLuint name;
};
std::vector<Built> g_programs;

// Looks the context up by its handle and builds on a miss. A miss ends with a new entry, 0
// included, so the extension test and the build run once per context until the list is cleared.
GLuint ProgramForCurrentContext()
{
    const HGLRC context = wglGetCurrentContext();
    if (!context)
        return 0;
    for (const Built& b : g_programs)
        if (b.context == context)
            return b.name;
    GLuint name = 0;
    EntryPoints& gl = g_gl;
    const bool offered = COGLEngine::Get().HasExtension("GL_ARB_vertex_program");
    if (!gl.Complete() && offered) {
        gl.gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(wglGetProcAddress("glGenProgramsARB"));
        gl.bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(wglGetProcAddress("glBindProgramARB"));
        gl.string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(wglGetProcAddress("glProgramStringARB"));
    }
    if (gl.Complete() && offered) {
        // Errors left by earlier calls would be taken for a failure of this build, so they are
        // drained first; the limit of 16 ends the loop even if glGetError keeps reporting one.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
        gl.gen(1, &name);
        gl.bind(GL_VERTEX_PROGRAM_ARB, name);
        gl.string(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(kProgram)), kProgram);
        // OpenGL reports -1 for a program that loaded and the offset of the mistake, say 57, for
        // one it refused.
        GLint errorAt = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
        if (glGetError() != GL_NO_ERROR || errorAt != -1)
            name = 0; // the name stays with the context; a refused program is never bound
        gl.bind(GL_VERTEX_PROGRAM_ARB, 0);
    }
    g_programs.push_back({context, name});
    return name;
}

bool Enabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

// Looks at red, green and blue only: a specular of (0, 0, 0, 1) counts as zero. Alpha plays no
// part because the program takes it from the scene colour and adds the light terms to xyz alone.
bool AllZero(const GLfloat v[4])
{
    return v[0] == 0.f && v[1] == 0.f && v[2] == 0.f;
}

// The state the program reproduces exactly.
bool StateFits()
{
    // The program normalises the normal itself, adds lights 0 and 1 unconditionally and writes no
    // texture or fog coordinate. A state that asks for less or for more would be drawn
    // differently, hence both required and excluded capabilities.
    if (!Enabled(GL_LIGHTING) || !Enabled(GL_LIGHT0) || !Enabled(GL_LIGHT1) || !Enabled(GL_NORMALIZE) ||
        Enabled(GL_COLOR_MATERIAL) || Enabled(GL_TEXTURE_2D) || Enabled(GL_FOG) || Enabled(GL_RESCALE_NORMAL))
        return false;
    // Section planes keep the fixed-function path, where their clipping is known to hold.
    GLint planes = 0, lights = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes; ++i)
        if (Enabled(GLenum(GL_CLIP_PLANE0 + i)))
            return false;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (GLint i = 2; i < lights; ++i)
        if (Enabled(GLenum(GL_LIGHT0 + i)))
            return false;
    // The program writes both colours, the back one from negated dot products: 0.6 towards light 1
    // gives the front 0.6 of its diffuse term and the back max(-0.6, 0) = 0. A local viewer would
    // need a half vector per vertex instead of the constant one, and a separate specular colour
    // would need a second output.
    GLint twoSide = 0, localViewer = 0, control = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    if (!twoSide || localViewer || control != GL_SINGLE_COLOR)
        return false;
    // Directional lights without spots: no attenuation terms.
    for (GLenum light : {GLenum(GL_LIGHT0), GLenum(GL_LIGHT1)}) {
        GLfloat position[4], cutoff = 0.f;
        glGetLightfv(light, GL_POSITION, position);
        glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
        // A fourth component of 0 marks a direction rather than a point, and a cutoff of 180 is
        // OpenGL's value for no spot cone.
        if (position[3] != 0.f || cutoff != 180.f)
            return false;
    }
    GLfloat specular[4], material[4];
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, material);
    if (!AllZero(specular) || !AllZero(material))
        return false;
    // Light 1's back highlight is zero only with a zero back material (checked above).
    return true;
}

} // namespace

bool BeginOGLBothFacesProgram()
{
    if (!wglGetCurrentContext() || !StateFits())
        return false;
    const GLuint name = ProgramForCurrentContext();
    if (!name)
        return false;
    // The pointer is set here: a name other than 0 comes only from a build with all entry points
    // resolved, and names and entry points are cleared together.
    g_gl.bind(GL_VERTEX_PROGRAM_ARB, name);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    return true;
}

void EndOGLBothFacesProgram()
{
    // The program stays bound; with the enables off it no longer takes part in drawing.
    glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    glDisable(GL_VERTEX_PROGRAM_ARB);
}

void ForgetOGLBothFacesPrograms()
{
    // Names are dropped without an OpenGL call, so no context has to be current. An entry left
    // behind could match a later context that is given the same handle value, where its name would
    // mean nothing.
    g_programs.clear();
    g_gl = EntryPoints{};
}
