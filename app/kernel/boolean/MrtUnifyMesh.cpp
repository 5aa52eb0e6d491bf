#include "kernel/boolean/MrtUnifyMesh.h"

#include "kernel/boolean/MrtOperandSet.h"
#include "kernel/boolean/MrtOperatorBoolean.h"
#include "kernel/boolean/MrtSelfUnionPreparation.h"
#include "kernel/mesh/core/MStlBase.h"

int UnifyMesh(MStlBase* mesh, int* result)
{
    int code = MrtOperatorBoolean::kNoOperands;
    if (mesh) {
        // A point that finds no free spot keeps its collinear triangle; the boolean then
        // reports what it cannot take.
        PerturbCollinearTriangles({mesh});
        {
            MrtOperandSet set;
            set.AddMesh(mesh, true, false);
            MrtOperatorBoolean op;
            op.SetOperandSet(&set);
            op.SetKeepMode(0);
            op.SetKeepLabel(0);
            op.AddTarget(mesh);
            code = op.Execute();
        }
        mesh->RemoveDoubleTriangles(0, 2);
        mesh->Update(0xffff);
    }
    if (result)
        *result = code;
    return code;
}
