/*
 * Checks that a generated mesh is named after its field's role and the attached part, and that
 * preparing one again replaces the field's previous mesh.
 */
#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/calculation/MtlGeneratedMesh.h"

TEST(GeneratedMesh, NamedAfterTheFieldsRoleAndThePart)
{
    MStlBase part;
    part.SetName(L"/home/user/parts/bracket.stl");
    M2dField root;
    root.AttachMesh(&part, 0, 0);
    // With no mesh attached, the expected names end in ".stl" instead of "_of_" and the part's
    // name.
    M2dField bare;
    const struct {
        M2dField* field;
        // Null leaves the name to the field's role; a given name replaces only the role, so
        // "_of_bracket" still follows.
        const wchar_t* given;
        const wchar_t* name;
    } cases[] = {
        {&root.EnsureChild(FIELD_KIND_LOWER), nullptr, L"lower_cavity_of_bracket"},
        {&root, nullptr, L"moulded_part_of_bracket"},
        {&root, L"MCP_part_1_2", L"MCP_part_1_2_of_bracket"},
        {&bare.EnsureChild(FIELD_KIND_LOWER), nullptr, L"lower_cavity.stl"},
        {&bare.EnsureChild(FIELD_KIND_UNDERCUT), nullptr, L"undercuts.stl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneratedMeshName(*c.field, c.given), c.name);

    M2dField& upper = root.EnsureChild(FIELD_KIND_UPPER);
    MStlBase& first = PrepareGeneratedMesh(upper);
    // Read the name before the next call, which leaves this reference dangling.
    EXPECT_STREQ(first.GetName(), L"upper_cavity_of_bracket");
    MStlBase& second = PrepareGeneratedMesh(upper); // the first one deleted by the slot
    EXPECT_EQ(upper.GetGeneratedMesh(), &second);
}
