/*
 * Checks the field that a part carries as a property: it is made on the first request, found again
 * afterwards, replaced by an empty one on a copy, and removable. Null parts are accepted
 * throughout.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/scene/parts/Part.h"
#include "tooling/model/ToolingInformation.h"

TEST(ToolingInformation, OneFieldPerPartMadeOnFirstRequestAndNeverCopied)
{
    CorvanCore::Part part;
    EXPECT_EQ(GetToolingInformation(&part), nullptr);
    M2dField* field = GetOrCreateToolingInformation(&part);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetKind(), FIELD_KIND_ROOT);
    EXPECT_EQ(field->GetParent(), nullptr);
    EXPECT_EQ(GetOrCreateToolingInformation(&part), field);
    EXPECT_EQ(GetToolingInformation(&part), field);
    // One point sets this field apart from the empty ones expected on the copy and after removal.
    field->FindOrAddPoint(5, 6, 0, 0);

    // A copy of the part starts with an empty field of its own.
    const std::unique_ptr<CorvanCore::Part> copy(part.CreateCopy());
    // Only the plain lookup is used, so the field found was already made by CreateCopy.
    M2dField* copied = GetToolingInformation(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, field);
    EXPECT_EQ(copied->GetPointCount(), 0u);
    EXPECT_EQ(field->GetPointCount(), 1u);

    RemoveToolingInformation(&part);
    EXPECT_EQ(GetToolingInformation(&part), nullptr);
    M2dField* fresh = GetOrCreateToolingInformation(&part);
    ASSERT_NE(fresh, nullptr);
    // The point count is compared and not the pointer, since a new field may get the address of
    // the removed one.
    EXPECT_EQ(fresh->GetPointCount(), 0u);

    // Another value under the name is no field; nothing is made over it.
    part.SetProperty(TOOLING_INFORMATION_PROPERTY, new CorvanCore::SimplePropertyValue<int32_t>(3));
    EXPECT_EQ(GetOrCreateToolingInformation(&part), nullptr);
    EXPECT_EQ(GetOrCreateToolingInformation(nullptr), nullptr);
    RemoveToolingInformation(nullptr);
}
