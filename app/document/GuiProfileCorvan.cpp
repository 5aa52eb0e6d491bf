#include "document/GuiProfileCorvan.h"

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
