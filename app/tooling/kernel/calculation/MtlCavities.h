#pragma once
// The meshes a calculated field gives the mould: a cavity per half (the part's surface
// seen from that half, the parting surfaces and the block's floor or lid), the undercuts
// and the moulded part (both halves together, closed or opened by a distance). Each is
// left in the generated slot of the field that made it.
#include <cstdint>
#include <string>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/M2dField.h"
#include "tooling/kernel/calculation/MtlCavityDraft.h"
#include "tooling/kernel/calculation/MtlIntegralPlaces.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

class IProgressDelegate;

// The sides' own triangles lent to the field for a build (a root's half-fields' too), and
// given back.
void DetachSurfaceTriangles(M2dField& field);
void RestoreSurfaceTriangles(M2dField& field);
// The work side's triangles (the block's floor or lid) as layers of origin 10, and
// removed again.
void AddWorkSideTriangles(M2dField& field);
void RemoveWorkSideTriangles(M2dField& field);

// The whole places the half-fields' points take in both cavities and the moulded part, one
// choice for all three so that they meet (MtlIntegralPlaces, keeping each point cut short
// where that turns nothing over, the sides' corners cut short). None (every point cut
// short) without both halves or with drafted cavities.
MtlIntegralPlaces HalfFieldPlaces(const M2dField& root);

// Why a build gave no mesh to use: the delegate cancelled, or the mesh made kept a side
// with more than two triangles on it (sheets the whole-unit places brought together that
// the mending could not part), which bounds no solid. Such a mesh stays in its slot.
enum class MtlBuildFault : uint8_t { None, Cancelled, NotManifold };

// The field's mesh anew in its generated slot, every layer and wall made, oriented by
// the field's rebuild option. False when the delegate cancels or the mesh is no manifold
// (told in `fault` when given).
bool BuildMesh(M2dField& field, const wchar_t* name = nullptr,
               const boost::shared_ptr<IProgressDelegate>& progress = {}, MtlBuildFault* fault = nullptr);
// A half-field's cavity (its drafted field's when asked and there is one): with the work
// side's and the sides' triangles. Nothing (false) for other kinds; false as BuildMesh.
bool BuildSideMesh(M2dField& field, bool useDrafted, const boost::shared_ptr<IProgressDelegate>& progress = {},
                   MtlBuildFault* fault = nullptr);

// "moulded_part" closed; opened, "MCP_part_<mm>_<rest>" in the internal units' parts.
std::wstring MouldedPartName(int32_t opening);
// Both halves' layers in one field, the upper raised by the opening; closed, the parting
// surfaces' layers go (they meet each other). Nothing (false) without both half-fields;
// false as BuildMesh.
bool CreateMouldedPart(M2dField& root, int32_t opening, const boost::shared_ptr<IProgressDelegate>& progress = {},
                       MtlBuildFault* fault = nullptr);
// The parting planes as one mesh, "field_part", in the root's generated slot: surfaces not
// filled yet filled first, then the root's field output ("Creating Cavities ..."). Nothing
// (false) without both half-fields; false too when the delegate cancels.
bool CreateFieldPart(M2dField& root, const boost::shared_ptr<IProgressDelegate>& progress = {});
// Whether the calculation found a parting line to make cavities from. A part without one
// (walls standing in the pull only) has no parting surface, and each half's cavity would be
// only the block's floor or lid: an open sheet, not a cavity.
bool HasCavityPartingSurfaces(M2dField& root);
// The asked cavities whose fields exist ("Creating Cavities ..."), surfaces not filled yet
// filled first, then the moulded part when asked. With the near-line records, the part's
// triangles along the parting lines are pulled onto the planes for the builds and put
// back afterwards. False when the delegate cancels, at the first mesh that is no manifold
// (`fault` tells which of the two), and at once, with nothing built, when the root has no
// parting surface.
bool CreateCavities(M2dField& root, bool lower, bool upper, bool undercuts, bool mouldedPart, int32_t opening,
                    const boost::shared_ptr<IProgressDelegate>& progress = {},
                    const MtlNearLineTable* nearLine = nullptr, MtlBuildFault* fault = nullptr);

// Every layer of origin `from` takes origin `to`, and no longer names the side it came from.
void RelabelZData(M2dField& field, uint8_t to, uint8_t from);
// On a root, its half-fields' drafted copies; on a half-field, its own: a half that has
// none gets a copy of its layers with its sides' (their origin 6 taken as a side's, 2),
// then every drafted field's mesh is made anew in its generated slot, the half's own
// mesh gone. With the near-line records, the heights along the parting lines are pulled
// for the builds and put back. False when the delegate cancels or a mesh made is no
// manifold (see BuildMesh).
bool CreateDraftedCavity(M2dField& field, const boost::shared_ptr<IProgressDelegate>& progress = {},
                         const MtlNearLineTable* nearLine = nullptr);
// The drafted copies gone (a root's halves', or a half-field's own), made again from the
// halves as they now stand when `recreate`.
bool DiscardDraftedCavities(M2dField& field, bool recreate, const boost::shared_ptr<IProgressDelegate>& progress = {});
// The drafted cavities' meshes given their draft: on a root the halves asked for, on a
// half-field its own drafted field's. Each mesh is drafted as a cavity part is (its walls
// lean, it keeps its triangles, so it stays closed); the upper half's walls for a part
// leaving downwards. A refusal or a cancel on one half leaves every mesh as it was. A mesh
// the slot no longer owns belongs to a part and is left alone. NoWalls for an angle of 0,
// and when no asked half has a drafted mesh with walls to lean.
MtlDraftOutcome ApplyDraft(M2dField& field, double angle, int32_t referenceHeight, bool outside, bool lower,
                           bool upper, const boost::shared_ptr<IProgressDelegate>& progress = {});
