#pragma once
// Combinations of whole meshes through the exact boolean: the result replaces the target
// mesh's content (the target takes part with group label 0, every other mesh with a label of
// its own), duplicate triangles are tidied away and the target's derived data recomputed.
// A subtraction runs as a union with the removed meshes turned inside out; they are turned
// back afterwards. Every function returns the boolean's result code (0 done; see
// MrtOperatorBoolean), also written to `result` when given. A null target or a null mesh
// among the others gives the no-operands code before anything is touched.
// Where a function takes `progress`, the boolean reports its stages to it and stops with the
// cancelled code (2) once it answers cancelled; empty, the process's shared provider listens.
#include <vector>

#include <boost/shared_ptr.hpp>

class IProgressDelegate;
class MStlBase;
struct MrtMeshRest;

// The union of A and B into the target; both are held in their placements meanwhile.
int MergeMeshes(MStlBase* target, MStlBase* a, MStlBase* b, int* result);

// The common part of A and B into the target; both are held in their placements meanwhile.
int CombineMeshPair(MStlBase* target, MStlBase* a, int* result, MStlBase* b);

// The region inside all listed meshes into the target (the wanted level is the number of
// listed meshes minus one, as a byte): one mesh gives its union with itself.
int CombineMeshList(int* result, MStlBase* target, const std::vector<MStlBase*>& meshes,
                    const boost::shared_ptr<IProgressDelegate>& progress = {});

// The mesh to add minus the mesh to remove into the target; both are held in their
// placements meanwhile.
int AddAndSubtractMesh(MStlBase* remove, MStlBase* add, int* result, MStlBase* target,
                       const boost::shared_ptr<IProgressDelegate>& progress = {});

// AddAndSubtractMesh where the mesh to remove holds only the triangles of a larger closed
// mesh near the mesh to add and `rest` gives the others (see MrtMeshRest, with its tree in
// the coordinates of the run): the result is the one against the whole mesh, in time that
// follows the triangles near the mesh to add.
int AddAndSubtractMeshPart(MStlBase* remove, const MrtMeshRest& rest, MStlBase* add, int* result, MStlBase* target);

// The union of the meshes to add minus the meshes to remove, into the target. A removed mesh
// is turned back on every exit, also when the boolean fails or throws; a target that is
// also removed keeps its new content when the run is done (and is turned back otherwise).
int MergeAndSubtract(const std::vector<MStlBase*>& add, int* result, const std::vector<MStlBase*>& remove,
                     MStlBase* target, const boost::shared_ptr<IProgressDelegate>& progress = {});
