#pragma once
// A colour button that holds a whole material and shows its diffuse colour; a colour
// chosen on it becomes the material's diffuse red, green and blue.
#include "base/MMaterial.h"
#include "guicontrols/buttons/MButtonColor.h"

class MButtonMaterial : public MButtonColor {
public:
    int Attach(UINT id, CWnd* parent, const MMaterial& material);
    void SetMaterial(const MMaterial& material);
    // The material held, its diffuse colour from the button once the user chose another.
    MMaterial GetMaterial() const;

private:
    MMaterial m_material;
};
