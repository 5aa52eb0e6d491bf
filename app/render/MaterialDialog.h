#pragma once
// Editing a render material in the outside material dialog: the full dialog, or the short
// one (also whenever the software back-end draws, which shows no specular light).
class MMaterial;

// Shows the dialog with the material's colours and shininess; true, and the material
// changed, when the user confirms; false and the material as it was otherwise.
bool EditMaterialInDialog(MMaterial& material, bool full);
