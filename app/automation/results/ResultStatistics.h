#pragma once
// The statistics of a result mesh that an automated test compares with what it expects:
// counts, bounding box, volume and area, curve measures, a triangle-quality mean, the
// fingerprint and the value ranges of the named masks, each a named dynamic parameter
// appended to the test's result list.
#include "automation/DynamicParameterList.h"
#include "kernel/geometry/MMPoint.h"

#include <string>

class MStlBase;
class MStlSurfaceBorderContour;

// Appends the statistic (taking it) unless the list already holds one of its name; then
// the statistic is deleted and the earlier value stays.
void AddStatistic(DynamicParameterList& results, IDynamicParameter* statistic);

// prefix + "Points", "Triangles", ... "Hash", then the mask statistics.
void AddMeshStatistics(DynamicParameterList& results, MStlBase& mesh, const std::wstring& prefix);
// prefix + "MaskMin::", "MaskAverage::", "MaskMax::" + name for every named mask of the
// seven classes that have statistics, class by class.
void AddMaskStatistics(DynamicParameterList& results, MStlBase& mesh, const std::wstring& prefix);

// Twice the inscribed over the circumscribed radius, in [0, 1]: 1 for an equilateral
// triangle, 0 for one with an edge shorter than one unit or no area.
double TriangleQualityRinRout(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1, const MMPoint3d<double>& p2);
// The sum of the segment lengths (the closing one of a closed contour included).
double ContourLength(const MStlSurfaceBorderContour& contour);
