// The material editor stand-in: known types only, values kept, the answer from the prompter
// with the dialog as the question's subject.
#include <gtest/gtest.h>

#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "platform/win/window/Prompter.h"

TEST(MaterialDlg, KnownTypesOnlyAndTheAnswerComesFromThePrompter)
{
    EXPECT_EQ(CMaterialDlgFactory::CreateInstance(static_cast<MaterialDlgType>(3)), nullptr);
    IMaterialDlg* dlg = CMaterialDlgFactory::CreateInstance(MATERIALDLG_TYPE1);
    ASSERT_NE(dlg, nullptr);
    dlg->Release();
    dlg = CMaterialDlgFactory::CreateInstance(MATERIALDLG_TYPE2);
    ASSERT_NE(dlg, nullptr);
    dlg->SetDiffuse(0x11223344u);
    dlg->SetShininess(7.5f);
    // The responder runs inside DoModal and plays the user: it changes one value through the
    // subject and accepts. The specular colour must then come back changed, and the diffuse colour
    // and shininess as they were set.
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& p) {
        EXPECT_EQ(p.kind, L"Material");
        static_cast<IMaterialDlg*>(p.subject)->SetSpecular(0xFF0000FFu);
        return IDOK;
    });
    EXPECT_EQ(dlg->DoModal(), 1);
    EXPECT_EQ(dlg->GetSpecular(), 0xFF0000FFu);
    EXPECT_EQ(dlg->GetDiffuse(), 0x11223344u);
    EXPECT_EQ(dlg->GetShininess(), 7.5f);
    // The same dialog can be asked again; IDCANCEL gives 2.
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt&) { return IDCANCEL; });
    EXPECT_EQ(dlg->DoModal(), 2);
    // The responder is set for the whole process, so it is removed before another test could meet
    // it.
    hvn::win::Prompter::SetResponder(nullptr);
    dlg->Release();
}
