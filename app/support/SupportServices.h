#pragma once
// The part operations' support slots (whether a mesh or part has supports, removing them,
// flipping support meshes after a mirror, the volume-support base plates), the supports'
// undo records and the shading of supports, filled by the shell at start-up (which also
// reads the trimmer preference) and emptied at exit, when the supports still attached go
// as well.
void InstallSupportServices();
void RemoveSupportServices();
