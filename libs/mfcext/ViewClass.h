#pragma once
// A window class of the library's views, registered for the life of the library under
// the library module's own instance.
#include "platform/win/window/Window.h"

namespace MFCA::Private {

class ViewClass {
public:
    ViewClass(const wchar_t* name, UINT style, WNDPROC procedure = DefWindowProcW);
    ~ViewClass();
    ViewClass(const ViewClass&) = delete;
    ViewClass& operator=(const ViewClass&) = delete;
    // The atom as a class-name pointer.
    const wchar_t* Name() const { return MAKEINTATOM(atom_); }
    HINSTANCE Instance() const { return instance_; }

private:
    ATOM atom_ = 0;
    HINSTANCE instance_ = nullptr;
};

} // namespace MFCA::Private
