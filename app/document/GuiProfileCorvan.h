#pragma once
// The program's GUI profile object: what a ".uip" profile says about the product and
// application that wrote it, with the program's own additions. The main frame makes one
// with the application's information; the command registrar makes one for each profile it
// reads and merges.
#include <memory>

#include "xmlpersist/SAXCompatibility.h"

class CCmdTarget;

// The common part of every GUI profile: product and application information and the
// further argument its makers give (0 in this program).
class MGuiProfile : public virtual ISAXPersist {
public:
    MGuiProfile(const MSAXProductInfo& product, const MSAXApplicationInfo& application, int32_t further);
    ~MGuiProfile() override;

    const MSAXProductInfo& GetProductInfo() const { return m_product; }
    const MSAXApplicationInfo& GetApplicationInfo() const { return m_application; }
    int32_t GetFurtherArgument() const { return m_further; }

private:
    MSAXProductInfo m_product;
    MSAXApplicationInfo m_application;
    int32_t m_further;
};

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
