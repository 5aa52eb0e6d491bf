// Assembly trees inside undo records: what comes back, and damaged records refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/AssemblyUndo.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"

using namespace HvnAM;

namespace {

MStlBase* Triangle(int32_t size)
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(0, 0, 0, size, 0, 0, 0, size, 0);
    return mesh;
}

std::wstring Describe(const AssemblyComponent* c)
{
    std::wstring text = c->GetName() + L":" + std::to_wstring(c->GetMesh() ? c->GetMesh()->CountTriangles() : 0) +
                        (c->visible ? L"" : L" hidden") + L" " + std::to_wstring(c->buildMode.mode) + L" " +
                        std::to_wstring(c->instances.Count()) + L" " + c->guid;
    for (const auto& sub : c->GetSubComponents())
        text += L" (" + Describe(sub.get()) + L")";
    return text;
}

std::vector<unsigned char> Record(MStlBase* mesh)
{
    MFileMemory f;
    f.OPEN_WRITE(256, nullptr);
    EXPECT_TRUE(WriteAssemblyUndo(mesh, f));
    return std::vector<unsigned char>(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
}

bool Restore(MStlBase* mesh, std::vector<unsigned char> bytes)
{
    MFileMemory f;
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    return ReadAssemblyUndo(mesh, f);
}

} // namespace

TEST(AssemblyUndo, TreesComeBackWholeAndDamagedRecordsLeaveNone)
{
    MStlBase mesh;
    AssemblyComponent* root = GetAssemblyInfo(&mesh, true)->GetMainComponent();
    AssemblyComponent* a = root->AddSubComponent();
    a->SetName(L"a");
    a->SetMesh(Triangle(5), true);
    a->visible = false;
    a->buildMode.mode = 0;
    a->instances.Add();
    AssemblyComponent* a0 = a->AddSubComponent();
    a0->SetName(L"a0");
    a0->SetMesh(nullptr, true);
    root->AddSubComponent()->SetName(L"b");
    const std::wstring expected = Describe(root);
    const std::vector<unsigned char> bytes = Record(&mesh);

    // Into a mesh with another tree: the recorded one replaces it.
    MStlBase other;
    GetAssemblyInfo(&other, true)->GetMainComponent()->AddSubComponent()->SetName(L"stale");
    ASSERT_TRUE(Restore(&other, bytes));
    ASSERT_NE(GetAssemblyComponent(&other), nullptr);
    EXPECT_EQ(Describe(GetAssemblyComponent(&other)), expected);
    EXPECT_EQ(GetAssemblyComponent(&other)->GetMesh(), &other);

    // A record of a plain mesh takes the tree away.
    MStlBase plain;
    ASSERT_TRUE(Restore(&other, Record(&plain)));
    EXPECT_EQ(GetAssemblyComponent(&other), nullptr);

    // Cut short anywhere: refused, and no half tree stays behind.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Restore(&other, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut)));
        EXPECT_EQ(GetAssemblyComponent(&other), nullptr);
    }
}
