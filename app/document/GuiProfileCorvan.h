#pragma once
// The program's GUI profile object: what a ".uip" profile says about the product and
// application that wrote it, with the program's own additions. The main frame makes one
// with the application's information; the command registrar makes one for each profile it
// reads and merges.
#include <memory>

#include "ui/guiframework/MGuiProfile.h"

class CCmdTarget;

// What the program may attach to its profile object; deleted with it.
class IGuiProfileAttachment {
public:
    virtual ~IGuiProfileAttachment() = default;
};

class MGuiProfileCorvan : public MGuiProfile {
public:
    // commandSet: the main frame's command-set object the profile serves; not owned.
    MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application, CCmdTarget* commandSet);
    // Deletes the attachment when one was given.
    ~MGuiProfileCorvan() override;

    // Takes ownership; a previous attachment is deleted.
    void SetAttachment(IGuiProfileAttachment* attachment);
    IGuiProfileAttachment* GetAttachment() const { return m_attachment; }
    CCmdTarget* GetCommandSet() const { return m_commandSet; }

private:
    IGuiProfileAttachment* m_attachment = nullptr;
    CCmdTarget* m_commandSet;
};
