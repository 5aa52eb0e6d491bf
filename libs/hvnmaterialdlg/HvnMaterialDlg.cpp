/*
 * Hands out material dialogs that hold four colours and a shininess, all 0 until set. DoModal
 * shows no controls of its own: it asks a question through the prompter and passes the dialog
 * along as its subject, so whoever answers can change the values through the interface. The caller
 * reads them back with the getters afterwards and ends with Release.
 */
#include "hvnmaterialdlg/HvnMaterialDlg.h"

#include "platform/win/window/Prompter.h"

namespace {

// The editor keeps the values it was given; the person (or a script, through the prompt's
// subject) changes them while it is shown.
class MaterialDlg final : public IMaterialDlg {
public:
    explicit MaterialDlg(MaterialDlgType type) : m_type(type) {}

    void SetAmbient(uint32_t c) override { m_ambient = c; }
    void SetDiffuse(uint32_t c) override { m_diffuse = c; }
    void SetSpecular(uint32_t c) override { m_specular = c; }
    void SetShininess(float s) override { m_shininess = s; }
    void SetEmissive(uint32_t c) override { m_emissive = c; }
    uint32_t GetAmbient() override { return m_ambient; }
    uint32_t GetDiffuse() override { return m_diffuse; }
    uint32_t GetSpecular() override { return m_specular; }
    float GetShininess() override { return m_shininess; }
    uint32_t GetEmissive() override { return m_emissive; }

    int DoModal() override
    {
        hvn::win::Prompt question;
        question.kind = L"Material";
        question.caption = m_type == MATERIALDLG_TYPE1 ? L"Material" : L"Edit Material";
        question.type = MB_OKCANCEL;
        question.buttons = MB_OKCANCEL;
        // The receiver casts the subject back to IMaterialDlg, so it is stored as exactly that
        // type.
        question.subject = static_cast<IMaterialDlg*>(this);
        const hvn::win::Prompt answered = hvn::win::Ask(question, hvn::win::Prompter::DefaultAnswer(MB_OKCANCEL));
        // Any answer other than IDOK counts as cancelled. Changes made meanwhile are kept, so
        // callers must look at the result before using the values.
        return answered.answer == IDOK ? 1 : 2;
    }

    // Matches the new in CreateInstance; the pointer is invalid afterwards.
    void Release() override { delete this; }

private:
    MaterialDlgType m_type;
    uint32_t m_ambient = 0, m_diffuse = 0, m_specular = 0, m_emissive = 0;
    float m_shininess = 0.0f;
};

} // namespace

IMaterialDlg* CMaterialDlgFactory::CreateInstance(MaterialDlgType type)
{
    // The enum has a fixed 32-bit base, so a caller can pass values that have no name, such as 3.
    if (type != MATERIALDLG_TYPE1 && type != MATERIALDLG_TYPE2)
        return nullptr;
    return new MaterialDlg(type);
}
