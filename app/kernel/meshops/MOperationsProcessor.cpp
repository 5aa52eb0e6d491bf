#include "kernel/meshops/MOperationsProcessor.h"
#include "kernel/meshops/MTriangleChildAttributesInitializer.h"

// The mesh view every operator uses is compiled once here.
template class OperatorsFramework::MOperationsProcessor<HvnMesh::StlBase::Handle::StlHandle>;
template class OperatorsFramework::Tools::MTriangleChildAttributesInitializer<HvnMesh::StlBase::Handle::StlHandle>;
