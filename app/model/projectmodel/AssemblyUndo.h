#pragma once
// The assembly information of a mesh inside an undo record, so that restoring a mesh
// brings back its component tree too: a presence byte, then the assembly's own undo record
// (model/projectmodel/assembly/AssemblySax.h).
class MFile;
class MStlBase;

namespace HvnAM {

bool WriteAssemblyUndo(MStlBase* mesh, MFile& file);
// Replaces the mesh's assembly by the recorded one, or removes it when the record holds
// none. False on a short or inconsistent record; the mesh then carries no assembly.
bool ReadAssemblyUndo(MStlBase* mesh, MFile& file);

} // namespace HvnAM
