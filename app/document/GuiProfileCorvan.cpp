#include "document/GuiProfileCorvan.h"

MGuiProfile::MGuiProfile(const MSAXProductInfo& product, const MSAXApplicationInfo& application, int32_t further)
    : m_product(product), m_application(application), m_further(further)
{
}

MGuiProfile::~MGuiProfile() = default;

MGuiProfileCorvan::MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application,
                                     CCmdTarget* commandSet)
    : MGuiProfile(product, application, 0), m_commandSet(commandSet)
{
}

MGuiProfileCorvan::~MGuiProfileCorvan()
{
    delete m_attachment;
}

void MGuiProfileCorvan::SetAttachment(IGuiProfileAttachment* attachment)
{
    if (attachment == m_attachment)
        return;
    delete m_attachment;
    m_attachment = attachment;
}
