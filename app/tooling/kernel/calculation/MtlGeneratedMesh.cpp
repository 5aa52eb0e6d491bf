/*
 * Builds a generated mesh's name from the field's kind and source mesh, and hands the field a new
 * empty mesh under that name.
 */
#include "tooling/kernel/calculation/MtlGeneratedMesh.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"

std::wstring GeneratedMeshName(const M2dField& field, const wchar_t* given)
{
    static const wchar_t* const bases[] = {L"moulded_part",         L"lower_cavity",        L"upper_cavity",
                                           L"undercuts",            L"drafted_lower_cavity", L"drafted_upper_cavity"};
    const int32_t kind = field.GetKind();
    std::wstring base = given ? given : kind >= 0 && kind < 6 ? bases[kind] : L"field_part";
    const MStlBase* mesh = field.GetMesh();
    if (!mesh)
        return base + L".stl";
    const wchar_t* source = mesh->GetName();
    // A source with a null or empty name leaves nothing after the joint: kind 1 gives
    // "lower_cavity_of_".
    const std::wstring part = source && *source ? MFileName(source).GET_FILE_PART() : L"";
    std::wstring name = base + L"_of_" + part;
    if (name.size() > 256)
        name.resize(256);
    return name;
}

MStlBase& PrepareGeneratedMesh(M2dField& field, const wchar_t* given)
{
    auto* mesh = new MStlBase;
    // The field takes the mesh before it is named, so the returned reference lasts only while the
    // field keeps it.
    field.SetGeneratedMesh(mesh, true);
    mesh->SetName(GeneratedMeshName(field, given).c_str());
    return *mesh;
}
