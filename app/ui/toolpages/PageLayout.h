#pragma once
// The grid layout of a docked page fitted to the page: the page's height less 35 dialog
// units of the tool box's own strip, one pixel in from every side.
class CDockToolPage;
class CGridLayout;

void FitLayoutToPage(CDockToolPage& page, CGridLayout& layout);
