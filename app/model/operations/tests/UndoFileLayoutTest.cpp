// The sections of an undo file in their order: the database's header, the unique parts
// (only with their record in the info list), the scope's items.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "OperationsTestSupport.h"
#include "model/operations/undo/UndoProviderFile.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/files/Paths.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;

namespace {

TEST(UndoFileLayout, SectionsInOrder)
{
    Application app;
    Database& db = *app.GetDatabase();
    Part* part = scenetest::NewPart(L"p");
    db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    UndoRecoveryManagerFile recovery(CreateRecoveryClient());

    std::vector<unsigned char> lastBytes;
    // The file's 32-bit words, read before the provider deletes it.
    auto save = [&](const UndoStateInfo& infos, const UndoScope& scope) {
        UndoProviderFile provider;
        provider.SetRecoveryManager(&recovery);
        EXPECT_TRUE(provider.SaveState(true, infos, scope));
        std::ifstream in(hvn::win::ToFsPath(std::wstring_view(provider.GetFileName(true).GET())), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(provider.GetUndoDataSize(), bytes.size());
        lastBytes = bytes;
        return scenetest::Words(bytes);
    };
    UndoStateInfo none, withMeshes;
    withMeshes.Add(new UndoStateInfoUniquePart(0));
    UndoScope scope;
    scope.insert(part);

    // No items: the header and a zero count (no plug-in providers without a manager).
    const std::vector<uint32_t> plain = save(none, UndoScope());
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back(), 0u);
    const std::vector<uint32_t> header(plain.begin(), plain.end() - 1);
    // The unique-part section comes between the header and the items, only when asked.
    std::vector<uint32_t> expected = header;
    expected.insert(expected.end(), {0u, 0u});
    EXPECT_EQ(save(withMeshes, UndoScope()), expected);
    const std::vector<uint32_t> item = save(none, scope);
    const std::vector<unsigned char> itemBytes = lastBytes;
    ASSERT_GT(item.size(), header.size() + 2);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), item.begin()));
    EXPECT_EQ(item[header.size()], 1u);
    EXPECT_EQ(item[header.size() + 1], part->GetUndoReference());
    const std::vector<uint32_t> both = save(withMeshes, scope);
    ASSERT_GT(both.size(), item.size() + 2);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), both.begin()));
    EXPECT_EQ(both[header.size()], 1u);
    EXPECT_EQ(both[header.size() + 1], part->GetUniquePart()->GetUndoReference());
    // The items section, byte for byte, closes the file after the unique part's state.
    const size_t itemsBytes = itemBytes.size() - 4 * header.size();
    ASSERT_GT(lastBytes.size(), itemsBytes);
    EXPECT_TRUE(std::equal(itemBytes.end() - itemsBytes, itemBytes.end(), lastBytes.end() - itemsBytes));
}

} // namespace
