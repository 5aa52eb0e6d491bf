#pragma once
// The support translate dialog: the part translate dialog's pages moving the current support
// structure instead of the selected parts, by a typed vector or so that the structure's
// lower box corner lands on a typed point, each move one undoable step. Made once as a
// child of the main frame; OK and Cancel hide it.
#include "ui/tooldialogs/transform/TranslateDialog.h"

class CDlgTranslateSupport : public CDlgTranslate {
public:
    // A move that would take the structure past the integer range.
    static constexpr UINT kOutOfRange = 34871;

    CDlgTranslateSupport();
    ~CDlgTranslateSupport() override;

    // The command: made once with the main window as parent, then shown.
    static CDlgTranslateSupport* Open();
    static CDlgTranslateSupport* Instance();

    // The active page's move of the structure; nothing to move is no failure.
    bool Apply() override;
    // The lower corner of the structure's box.
    bool GetReferencePoint(MMPoint3d<int32_t>& point) override;

protected:
    BOOL OnInitDialog() override;
};
