#pragma once
// The one instance of a modeless tool dialog: registered from the moment its base is built
// until its destructor runs (also when a later member of the dialog fails to build), found
// by any code while the application has a main window. Cancel destroys the window instead
// of ending a modal loop.
//
// The close policies are the dialog's: one that is destroyed on close deletes itself once
// its window is gone (PostNcDestroy), the next opening builds a new one; one that is hidden
// on close overrides OnCancel to save and hide, and is found again.
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Types.h"

template <class Dialog, class Base> class ModelessDialogSingleton : public Base {
public:
    // None while the application's thread has no main window, even when an object exists.
    static Dialog* GetInstance()
    {
        CWinThread* thread = AfxGetThread();
        return thread && thread->GetMainWnd() ? RegisteredInstance() : nullptr;
    }

    // The opening's first steps: the registered instance, else a new dialog whose window is
    // made from the template, owned by the thread's main window (none without one). A
    // window that cannot be made is not reported: the dialog then shows nothing.
    static Dialog* GetOrCreate(UINT templateId)
    {
        if (!s_instance) {
            auto* dialog = new Dialog();
            CWinThread* thread = AfxGetThread();
            dialog->Create(templateId, thread ? thread->GetMainWnd() : nullptr);
        }
        return RegisteredInstance();
    }

    ModelessDialogSingleton(const ModelessDialogSingleton&) = delete;
    ModelessDialogSingleton& operator=(const ModelessDialogSingleton&) = delete;

protected:
    ModelessDialogSingleton(UINT templateId, CWnd* parent) : Base(templateId, parent)
    {
        s_instance = this;
    }
    // A dialog derived from the registered one that keeps its own single instance: it must
    // not take the base dialog's place.
    struct Unregistered {};
    ModelessDialogSingleton(UINT templateId, CWnd* parent, Unregistered) : Base(templateId, parent) {}
    ~ModelessDialogSingleton() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    void OnCancel() override { this->DestroyWindow(); }

    // The registered object whether or not there is a main window: for the dialog's own
    // openers.
    static Dialog* RegisteredInstance() { return static_cast<Dialog*>(s_instance); }

private:
    // The base part: the derived dialog is not built yet when it registers, nor any more
    // when it leaves.
    static inline ModelessDialogSingleton* s_instance = nullptr;
};
