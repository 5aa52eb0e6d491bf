#pragma once
// The lighting of a part's both faces in one pass, as a vertex program. Fixed-function
// two-sided lighting evaluates every enabled light, highlight included, for the front and
// the back of each vertex; on a software rasteriser that vertex work is most of a large
// frame. With the view's lights (head and counter light of one colour, straight along the
// view axis, no highlight from the counter light, none on the back material) the program
// gives the same colours from one normal, one set of dot products and one highlight: it reads
// the same fixed-function state (matrices, light products, scene colours, half vector), so
// nothing changes for the caller.
#include <GL/gl.h>

// Binds and enables the program for the current context (built on first use) when the
// current state is one it reproduces: lighting with lights 0 and 1 only, two-sided, no colour
// material, no texturing, fog or clip planes, normals normalised, light 0 without a highlight
// and a back material without one. False, and nothing changed, otherwise or without
// ARB_vertex_program.
bool BeginOGLBothFacesProgram();
// Turns the program off again after BeginOGLBothFacesProgram returned true.
void EndOGLBothFacesProgram();
// Forgets the programs of every context; called when the contexts are deleted.
void ForgetOGLBothFacesPrograms();
