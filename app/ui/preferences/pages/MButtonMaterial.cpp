#include "ui/preferences/pages/MButtonMaterial.h"

#include "render/MaterialDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

MButtonMaterial::Editor& EditorSlot()
{
    static MButtonMaterial::Editor editor;
    return editor;
}

MColor Diffuse(const MMaterial& material)
{
    MColor c;
    material.GetDiffuse(c.red, c.green, c.blue, c.alpha);
    return c;
}

} // namespace

int MButtonMaterial::Attach(UINT id, CWnd* parent, const MMaterial& material)
{
    m_material = material;
    return MButtonColor::Attach(id, parent, ButtonColour(Diffuse(material)));
}

void MButtonMaterial::SetMaterial(const MMaterial& material)
{
    m_material = material;
    SetColor(ButtonColour(Diffuse(material)));
}

MMaterial MButtonMaterial::GetMaterial() const
{
    MColor diffuse = Diffuse(m_material);
    // An untouched button gives the material back exactly, without a round through bytes.
    if (GetColor() == ButtonColour(diffuse))
        return m_material;
    TakeButtonColour(diffuse, GetColor());
    MMaterial material = m_material;
    material.SetDiffuse(diffuse.red, diffuse.green, diffuse.blue, diffuse.alpha);
    return material;
}

void MButtonMaterial::SetEditor(Editor editor)
{
    EditorSlot() = std::move(editor);
}

BEGIN_MESSAGE_MAP(MButtonMaterial, MButtonColor)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

BOOL MButtonMaterial::OnClicked()
{
    const bool full = PreferenceValue<bool>(L"General/Other", L"use_material_editor", false);
    MMaterial edited = m_material;
    const bool confirmed = EditorSlot() ? EditorSlot()(edited, full) : EditMaterialInDialog(edited, full);
    // A cancelled editor leaves everything and lets the parent see the click.
    if (!confirmed)
        return FALSE;
    m_material = edited;
    SetColor(ButtonColour(Diffuse(m_material)), true);
    return TRUE;
}
