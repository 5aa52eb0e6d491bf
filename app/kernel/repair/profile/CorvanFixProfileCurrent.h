#pragma once
// The current fix profile: the one profile the fix wizard, the fix tool pages and the repair
// commands share while the program runs. The application creates the holder at start-up
// (after the operation manager) and deletes it at shut-down; everybody else reaches it
// through the process-wide pointer. Main thread only: there is no lock.
#include <boost/noncopyable.hpp>

#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

class MFileName;

class CorvanFixProfileCurrent : private boost::noncopyable {
public:
    // The profile at the application defaults; the holder becomes the process-wide one.
    CorvanFixProfileCurrent();
    // The process-wide pointer is cleared (when it still names this holder).
    virtual ~CorvanFixProfileCurrent();

    MStlBaseOperatorFixerProfile& GetProfile() { return m_profile; }
    const MStlBaseOperatorFixerProfile& GetProfile() const { return m_profile; }

    // Null before start-up has made the holder and after it is gone.
    static CorvanFixProfileCurrent* GetInstance();

private:
    MStlBaseOperatorFixerProfile m_profile;
};

// The current profile of the process, null without a holder.
MStlBaseOperatorFixerProfile* GetCurrentFixProfile();

// Reads the profile file at the name's full path over the holder's profile (values the file
// lacks keep theirs) and names the profile after the file's title. A file that cannot be
// opened or parsed gives false and leaves the holder's profile exactly as it was: the file
// is read into a copy first.
bool LoadFixProfile(const MFileName& file, CorvanFixProfileCurrent& holder);
