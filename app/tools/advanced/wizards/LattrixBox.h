#pragma once
// The Lattrix box: a closed cage round the selected parts, a cavity of the parts' box grown by
// the margin inside walls of the wall thickness (the cover thickness on top), optionally turned
// by three angles, and its walls perforated by square cells. The box part carries the property
// "lattrix" while the wizard runs. Lengths are internal units.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "model/scene/core/PropertyCollection.h"
#include "model/scene/items/ItemInterfaces.h"

class IProgressDelegate;
class MMTransformMatrix;
class MStlBase;

namespace CorvanCore {
class Part;
} // namespace CorvanCore

namespace Lattrix {

constexpr const wchar_t* kProperty = L"lattrix";
constexpr const wchar_t* kPreviewProperty = L"lattrix_preview_mode";

struct BoxValues {
    int32_t margin = 0, wallThickness = 0, coverThickness = 0;
    bool rotationEnabled = false;
    double rotationX = 0, rotationY = 0, rotationZ = 0;
};
using BoxProperty = CorvanCore::SimplePropertyValue<BoxValues>;

// The turn of the box (degrees about X, then Y, then Z); the identity without rotation.
MMTransformMatrix BoxRotation(const BoxValues& values);

// The parts' box in the frame of a box placed by `rotation`; empty without parts.
CorvanCore::IntegerBox ContentsBox(const std::vector<CorvanCore::Part*>& parts, const MMTransformMatrix& rotation);

// The cage round the contents into `out` (emptied first), in the contents' frame: the outer
// block less the cavity. The boolean's code (0 success); a cancel gives its code.
int BuildBoxMesh(const CorvanCore::IntegerBox& contents, const BoxValues& values, MStlBase& out,
                 const boost::shared_ptr<IProgressDelegate>& progress = {});

// Cells per wall side: as many squares of `cell` with `interval` between them as fit in the
// length with an interval kept to both ends; 0 when none fits.
int32_t CellsAlong(int32_t length, int32_t cell, int32_t interval);

// Every wall of the box (its own coordinates) gets one square opening per cell, cut through the
// wall; the cavity is the box's extents less the walls. The result replaces the mesh when the
// boolean succeeded; the code (0 success). No cell fits: 0 and the mesh unchanged.
int PerforateBoxMesh(MStlBase& box, const BoxValues& values, int32_t cell, int32_t interval,
                     const boost::shared_ptr<IProgressDelegate>& progress = {});

// The first selected part of the active data set that carries "lattrix", or null.
CorvanCore::Part* FindLattrixPart();
const BoxValues* GetBoxValues(const CorvanCore::Part* part);

// The smallest extent of the Lattrix part's box less wall and cover thickness; INT32_MAX
// without a Lattrix part.
int32_t GetLattrixMaxCellSize(int32_t wallThickness, int32_t coverThickness);

} // namespace Lattrix
