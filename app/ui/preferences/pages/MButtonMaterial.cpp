#include "ui/preferences/pages/MButtonMaterial.h"

#include "ui/preferences/PreferenceLookup.h"

namespace {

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
