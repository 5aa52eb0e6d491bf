#pragma once
// The draft and roughness analyses: the side walls (triangles whose angle to the opening
// direction, +z, is below a given angle) are collected by the mesh divider, their area
// summed and the message chosen; the display then hides or shows the collected triangles.
#include <string>

class MStlBase;

// Square internal units of the triangles the divider puts in the side group for `angle`
// degrees; the mesh's triangle marks are those the divider left.
double AngleArea(MStlBase& mesh, float angle);

// Draft: 35377 for no area, 35376 below one square unit, 35375 from one on.
unsigned DraftMessageId(double areaMm2);
// Roughness: 35405 for no area, 35400 otherwise.
unsigned RoughnessMessageId(double areaMm2);
// The message text: the resource formatted with the area and the unit abbreviation.
std::wstring AreaMessage(unsigned id, double areaMm2, const std::wstring& unit);

// Shows every hidden triangle again, unmarking it (the start of a draft or roughness run).
void ShowHiddenTriangles(MStlBase& mesh);
// With `hideOutside` the marked triangles are unmarked and hidden, all others shown and
// marked; without it every triangle ends shown and marked.
void ApplyMarkedDisplay(MStlBase& mesh, bool hideOutside);
// Leaving the view: every triangle shown and without colour.
void ShowAllTriangles(MStlBase& mesh);
