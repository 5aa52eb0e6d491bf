/*
 * Registers the newest holder as the process-wide one and loads profile files through a local
 * copy, written back only after reading succeeds.
 */
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"

#include "common/files/MFileName.h"
#include "xmlpersist/SAXError.h"

namespace {

CorvanFixProfileCurrent* g_current = nullptr;

} // namespace

CorvanFixProfileCurrent::CorvanFixProfileCurrent()
{
    g_current = this;
    ResetToApplicationDefaults(m_profile);
}

CorvanFixProfileCurrent::~CorvanFixProfileCurrent()
{
    // A holder made later has taken the pointer over; deleting the older one must not clear it.
    if (g_current == this)
        g_current = nullptr;
}

CorvanFixProfileCurrent* CorvanFixProfileCurrent::GetInstance()
{
    return g_current;
}

MStlBaseOperatorFixerProfile* GetCurrentFixProfile()
{
    return g_current ? &g_current->GetProfile() : nullptr;
}

bool LoadFixProfile(const MFileName& file, CorvanFixProfileCurrent& holder)
{
    MStlBaseOperatorFixerProfile read;
    CopyFixProfile(holder.GetProfile(), read);
    try {
        LoadFixProfile(file.GET(), read);
    } catch (const MSAXError::MGeneric&) {
        // Other exception types pass to the caller, with the holder still untouched.
        return false;
    }
    // A null file part gives an empty name.
    read.name = file.GET_FILE_PART() ? file.GET_FILE_PART() : L"";
    CopyFixProfile(read, holder.GetProfile());
    return true;
}
