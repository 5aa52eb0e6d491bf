#pragma once
// What every sub-page window shares: a gradient child dialog from its template laid over the
// container's placeholder, an entered flag that makes Enter and Leave idempotent, and the
// usual Show and Close.
#include "machines/editions/pages/subpages/SubPage.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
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

// Whether a notice changes what a page's part list shows: a new or deleted object or a part
// selected or deselected; with `everything` also any document notice and a part shown or
// hidden.
bool ChangesPartList(INotification* notification, bool everything = true);

// The drop-down of the platform's parts on the add-part, duplicate, rescale and rotate
// pages: every part in data-set order (only the visible ones when asked), the last selected
// one chosen; choosing a name selects every part of that name and no other. While its page
// is shown and entered, the list follows the scene; the page's other values stay as the
// user left them.
class PagePartList final : public MListener {
public:
    PagePartList(SubPageDialog& page, int control, bool visibleOnly, bool followsEverything)
        : m_page(page), m_control(control), m_visibleOnly(visibleOnly), m_everything(followsEverything)
    {
    }
    // From the page's start and its Close.
    void Attach();
    void Detach();
    // From the page's Enter.
    void Fill();
    // True when the command was a choice in the list, which is then made.
    bool OnCommand(WPARAM wParam);
    void OnNotify(INotification* notification) override;
    // Set around the page's own changes, after which it fills the list itself.
    bool busy = false;

private:
    SubPageDialog& m_page;
    int m_control;
    bool m_visibleOnly, m_everything;
    CComboBox m_list;
    bool m_listening = false;
};

} // namespace Corvan::Editions
