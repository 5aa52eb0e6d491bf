/*
 * Opens the outside material dialog on a material's present colours and shininess, runs it
 * modally, and writes the values back only when DoModal returns 1.
 */
#include "render/MaterialDialog.h"

#include "base/MMaterial.h"
#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "render/RenderFactory.h"

bool EditMaterialInDialog(MMaterial& material, bool full)
{
    const MaterialDlgType type = full && !IsSoftwareRenderBackEnd() ? MATERIALDLG_TYPE2 : MATERIALDLG_TYPE1;
    IMaterialDlg* dialog = CMaterialDlgFactory::CreateInstance(type);
    // No dialog could be made: this reports the same false as a cancel, with the material
    // untouched.
    if (!dialog)
        return false;
    dialog->SetAmbient(material.GetAmbient());
    dialog->SetDiffuse(material.GetDiffuse());
    dialog->SetSpecular(material.GetSpecular());
    dialog->SetShininess(material.GetShininess());
    dialog->SetEmissive(material.GetEmissive());
    const bool confirmed = dialog->DoModal() == 1;
    if (confirmed) {
        // Everything is read out before Release ends the dialog's use; shininess has no setter
        // call of its own here and goes in with the specular colour.
        const DWORD ambient = dialog->GetAmbient();
        const DWORD diffuse = dialog->GetDiffuse();
        const DWORD specular = dialog->GetSpecular();
        const DWORD emissive = dialog->GetEmissive();
        const float shininess = dialog->GetShininess();
        material.SetAmbient(ambient);
        material.SetDiffuse(diffuse);
        material.SetSpecular(specular, shininess);
        material.SetEmissive(emissive);
    }
    dialog->Release();
    return confirmed;
}
