#pragma once
// A colour button that holds a whole material and shows its diffuse colour. A click opens
// the material editor (the full one when the general "use_material_editor" flag is on); a
// confirmed edit becomes the material and the face, and the click ends there; a cancelled
// one passes the click on to the parent.
#include <functional>

#include "base/MMaterial.h"
#include "guicontrols/buttons/MButtonColor.h"

class MButtonMaterial : public MButtonColor {
public:
    using Editor = std::function<bool(MMaterial& material, bool full)>;

    int Attach(UINT id, CWnd* parent, const MMaterial& material);
    void SetMaterial(const MMaterial& material);
    // The material held, its diffuse colour from the button once the user chose another.
    MMaterial GetMaterial() const;
    // Who edits on a click (default: the render layer's material dialog); empty restores it.
    static void SetEditor(Editor editor);

protected:
    BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    MMaterial m_material;
};
