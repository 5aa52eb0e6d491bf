// The vertex program that lights both faces in one pass must give the picture fixed-function
// two-sided lighting gives, highlight included, and must stand aside in every state it does
// not reproduce.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "render/gl/LitProgramOGL.h"

namespace {

using gltest::GlRig;
using gltest::kH;
using gltest::kW;

void SetMaterial(GLenum face, const GLfloat diffuse[4], const GLfloat specular[4], GLfloat shininess)
{
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.f}, none[4] = {0.f, 0.f, 0.f, 1.f};
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_SPECULAR, specular);
    glMaterialfv(face, GL_EMISSION, none);
    glMaterialf(face, GL_SHININESS, shininess);
}

// The view's lighting of a part: head and counter light of one colour, the head light's
// highlight, a shiny front and a matte red back, both faces lit in one run.
void ViewState(IVRenderOGL& render)
{
    for (IVLightColors* light : {&render.headLight, &render.counterLight})
        for (int i = 0; i < 3; ++i)
            light->diffuse[i] = 0.8f;
    for (int i = 0; i < 3; ++i) {
        render.headLight.specular[i] = 0.5f;
        render.counterLight.specular[i] = 0.f;
    }
    render.ApplyLights();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glDisable(GL_LIGHT2);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat front[4] = {0.7f, 0.6f, 0.5f, 1.f}, shiny[4] = {1.f, 1.f, 1.f, 1.f};
    const GLfloat back[4] = {0.9f, 0.1f, 0.1f, 1.f}, none[4] = {0.f, 0.f, 0.f, 1.f};
    SetMaterial(GL_FRONT, front, shiny, 20.f);
    SetMaterial(GL_BACK, back, none, 20.f);
}

// Cells of two triangles, one facing the viewer and one turned away, with normals leaning
// every way (some away from the viewer, some straight at it for the highlight).
void DrawCells()
{
    glBegin(GL_TRIANGLES);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column) {
            const float x = float(column * 8), y = float(row * 8);
            const float nx = float(column - 4) * 0.3f, ny = float(row - 3) * 0.3f;
            const float nz = (row + column) % 3 == 0 ? -0.6f : 1.f;
            glNormal3f(nx, ny, nz);
            glVertex3f(x, y, 0.f);
            glNormal3f(nx * 0.5f, -ny, nz);
            glVertex3f(x, y + 8, 0.f);
            glNormal3f(-nx, ny * 0.5f, nz);
            glVertex3f(x + 8, y, 0.f);
            glNormal3f(nx, -ny, nz);
            glVertex3f(x + 8, y, 0.f);
            glNormal3f(-nx, ny, nz);
            glVertex3f(x + 8, y + 8, 0.f);
            glNormal3f(nx * 0.5f, ny * 0.5f, nz);
            glVertex3f(x, y + 8, 0.f);
        }
    glEnd();
}

std::vector<uint8_t> Picture(GlRig& rig)
{
    rig.surface->Clear(RGB(0, 0, 0), true, true);
    DrawCells();
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    glFinish();
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(BothFacesProgramOGL, LightsBothFacesAsFixedFunctionDoes)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    ViewState(*rig.render);
    const std::vector<uint8_t> fixed = Picture(rig);
    ASSERT_TRUE(BeginOGLBothFacesProgram()) << "the view's state is the program's";
    const std::vector<uint8_t> program = Picture(rig);
    EndOGLBothFacesProgram();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_TWO_SIDE_ARB));
    int lit = 0, red = 0, highlights = 0;
    for (size_t i = 0; i < fixed.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k)
            ASSERT_LE(std::abs(int(fixed[i + k]) - int(program[i + k])), 1)
                << "pixel " << (i / 4) % kW << ", " << (i / 4) / kW << " channel " << k;
        lit += fixed[i] > 0;
        red += fixed[i] > 100 && fixed[i + 1] < 60;
        highlights += fixed[i + 2] > 200;
    }
    // The cells show fronts, backs and highlights, so that each term was compared.
    EXPECT_GT(lit, kW * kH / 2);
    EXPECT_GT(red, 50);
    EXPECT_GT(highlights, 5);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BothFacesProgramOGL, StandsAsideInStatesItDoesNotReproduce)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    const GLfloat some[4] = {0.3f, 0.3f, 0.3f, 1.f};
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"counter light with a highlight", [&] { glLightfv(GL_LIGHT0, GL_SPECULAR, some); }},
        {"back highlight", [&] { glMaterialfv(GL_BACK, GL_SPECULAR, some); }},
        {"colours per vertex", [] { glEnable(GL_COLOR_MATERIAL); }},
        {"the eye light on", [] { glEnable(GL_LIGHT2); }},
        {"counter light off", [] { glDisable(GL_LIGHT0); }},
        {"one-sided light model", [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0); }},
        {"local viewer", [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1); }},
        {"texturing", [] { glEnable(GL_TEXTURE_2D); }},
        {"fog", [] { glEnable(GL_FOG); }},
        {"a section plane", [] { glEnable(GL_CLIP_PLANE0); }},
        {"normals not normalised", [] { glDisable(GL_NORMALIZE); }},
        {"a light at a point", [] {
             const GLfloat at[4] = {0.f, 0.f, 5.f, 1.f};
             glLightfv(GL_LIGHT1, GL_POSITION, at);
         }},
    };
    for (const auto& c : cases) {
        ViewState(*rig.render);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        c.change();
        EXPECT_FALSE(BeginOGLBothFacesProgram()) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB)) << c.what;
        glPopAttrib();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
