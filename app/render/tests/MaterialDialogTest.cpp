// The material dialog as the program runs it: the type it asks for, the packed colours it
// hands over and what a confirmed or cancelled dialog leaves in the material.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/MMaterial.h"
#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "platform/win/window/Prompter.h"
#include "render/MaterialDialog.h"
#include "render/RenderFactory.h"

namespace {

// Runs EditMaterialInDialog without a user: a responder installed through Prompter::SetResponder
// receives the prompt, reads or sets values on its subject and answers IDOK or IDCANCEL. One test
// looks only at the caption to learn which dialog type was asked for; the other follows packed
// values into the dialog and back into the material. The responder and the current factory stub
// outlive a single call, so the fixture's destructor resets both after each test.
class MaterialDialog : public ::testing::Test {
protected:
    ~MaterialDialog() override
    {
        hvn::win::Prompter::SetResponder(nullptr);
        TeardownRenderBackEnds();
    }
};

// The caption tells the dialog's type: type 1 "Material", type 2 "Edit Material".
std::wstring CaptionShown(bool full)
{
    std::wstring caption;
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& p) {
        caption = p.caption;
        return IDCANCEL;
    });
    MMaterial material;
    EditMaterialInDialog(material, full);
    return caption;
}

TEST_F(MaterialDialog, TheShortDialogUnlessFullAndNotTheSoftwareRenderer)
{
    EXPECT_EQ(CaptionShown(true), L"Edit Material");
    EXPECT_EQ(CaptionShown(false), L"Material");
    // The software stub stays current until the fixture tears it down, so the two checks that need
    // no software renderer run first.
    auto soft = std::make_unique<IVRenderFactoryStubSoftware>();
    ASSERT_TRUE(soft->Init(1));
    SetCurrentRenderFactoryStub(std::move(soft));
    EXPECT_EQ(CaptionShown(true), L"Material");
}

TEST_F(MaterialDialog, ConfirmedValuesAreWrittenBackCancelledOnesAreNot)
{
    MMaterial material;
    material.SetAmbient(1.0f, 0.5f, 0.0f, 1.0f);
    material.SetDiffuse(0.2f, 0.4f, 0.6f, 0.8f);
    material.SetShininess(12.0f);
    const MMaterial before = material;
    uint32_t ambientShown = 0, diffuseShown = 0;
    float shininessShown = 0;
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& p) {
        auto* dialog = static_cast<IMaterialDlg*>(p.subject);
        ambientShown = dialog->GetAmbient();
        diffuseShown = dialog->GetDiffuse();
        shininessShown = dialog->GetShininess();
        return IDCANCEL;
    });
    EXPECT_FALSE(EditMaterialInDialog(material, true));
    EXPECT_TRUE(material == before);
    // Red in the lowest byte, each component ×255 truncated: 0.5 → 127, 0.2 → 51.
    EXPECT_EQ(ambientShown, 0xFF007FFFu);
    // The four bytes are 33, 66, 99 and CC in hex, which makes 0xCC996633. Alpha is cast before
    // the shift because 204 << 24 does not fit a signed int.
    EXPECT_EQ(diffuseShown, uint32_t(51 | 102 << 8 | 153 << 16) | uint32_t(204) << 24);
    EXPECT_EQ(shininessShown, 12.0f);

    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& p) {
        auto* dialog = static_cast<IMaterialDlg*>(p.subject);
        dialog->SetAmbient(0x000000FFu);
        dialog->SetDiffuse(0xFF00FF00u);
        dialog->SetSpecular(0x80808080u);
        dialog->SetEmissive(0x01020304u);
        dialog->SetShininess(40.0f);
        return IDOK;
    });
    EXPECT_TRUE(EditMaterialInDialog(material, true));
    // Whole words are compared, so an ambient alpha of 0 has to survive, and the four different
    // bytes of the emissive value would expose a swapped channel.
    EXPECT_EQ(material.GetAmbient(), 0x000000FFu);
    EXPECT_EQ(material.GetDiffuse(), 0xFF00FF00u);
    EXPECT_EQ(material.GetSpecular(), 0x80808080u);
    EXPECT_EQ(material.GetEmissive(), 0x01020304u);
    EXPECT_EQ(material.GetShininess(), 40.0f);
}

} // namespace
