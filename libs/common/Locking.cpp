/*
 * Holds the global mutex as a function-local static, so even calls during static initialisation
 * find it constructed.
 */
#include "common/Locking.h"

std::recursive_mutex& StdBase::_BaseLocking::GetMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
