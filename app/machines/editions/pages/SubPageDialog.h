#pragma once
// What every sub-page window shares: a gradient child dialog from its template laid over the
// container's placeholder, an entered flag that makes Enter and Leave idempotent, and the
// usual Show and Close.
#include "machines/editions/pages/SubPage.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

namespace Corvan::Editions {

class SubPageDialog : public CGradientTabDialog, public ISubPagePreparePlatform {
public:
    SubPageDialog(unsigned dialogTemplate, CWnd& container);
    // Makes the window from the template over the container's placeholder (after
    // construction, so that the page's own start runs); false when it cannot be made.
    bool Place(const RECT& placeholder);

    void Enter() final;
    void Leave() final;
    void Show(bool visible) override;
    void Close() override;
    int GetPlaceholderId() const override { return kSubPagePlaceholderId; }

    bool Entered() const { return m_entered; }
    // Whether the window was made from its template.
    bool Made() const { return m_hWnd != nullptr; }

protected:
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    // A refresh without leaving: the page fills itself again.
    void Reenter();
    // The text of a control as a whole number; false when empty or not a number.
    bool ReadInteger(int control, long long& value) const;
    CWnd& Container() const { return m_container; }

private:
    unsigned m_template;
    CWnd& m_container;
    bool m_entered = false;
};

} // namespace Corvan::Editions
