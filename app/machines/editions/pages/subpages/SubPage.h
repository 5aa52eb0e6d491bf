#pragma once
// The contract of a simplified front end's sub-page: a small child dialog for one task,
// shown one at a time inside a container that lists the pages with an icon and a text.
// Containers address their pages only through it.

namespace Corvan::Editions {

// The container control whose rectangle every page occupies.
inline constexpr int kSubPagePlaceholderId = 5915;

class ISubPagePreparePlatform {
public:
    virtual ~ISubPagePreparePlatform() = default;
    // The page becomes current, or its container is shown again: fill the controls, attach
    // mouse modes, selection and colouring, show or hide the container's Apply button.
    virtual void Enter() = 0;
    // The page stops being current or its container goes: undo what Enter attached.
    virtual void Leave() = 0;
    virtual void Show(bool visible) = 0;
    // The container's Apply button while this page is current (empty on pages without one).
    virtual void Apply() = 0;
    // The container is being destroyed: detach from notifiers, destroy the window.
    virtual void Close() = 0;
    virtual int GetPlaceholderId() const = 0;
    // The model changed in a way the container reports.
    virtual void Refresh() {}
    // The parts or data sets changed: figures the page worked out for them no longer hold.
    virtual void ForgetResult() {}
    // False on a page whose Apply cannot do its work in this program: the container greys
    // its Apply button while the page is current.
    virtual bool ApplyAvailable() const { return true; }
};

} // namespace Corvan::Editions
