#pragma once
// The framework's exceptions: thrown by pointer-free value here and caught by reference.
#include <stdexcept>

#include "platform/mfc/CObject.h"

class CException : public std::runtime_error {
public:
    explicit CException(const char* what = "framework exception") : std::runtime_error(what) {}
    // The message for the user into a buffer of `size` characters; false when there is
    // none. The framework's own exceptions have none.
    virtual BOOL GetErrorMessage(LPWSTR /*buffer*/, UINT /*size*/, UINT* /*helpContext*/ = nullptr) const
    {
        return FALSE;
    }
};

// A check that already told the user (a data-exchange failure).
class CUserException : public CException {
public:
    CUserException() : CException("user exception") {}
};

class CInvalidArgException : public CException {
public:
    CInvalidArgException() : CException("invalid argument") {}
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
};

// A window or other system resource could not be made.
class CResourceException : public CException {
public:
    CResourceException() : CException("resource could not be made") {}
};

[[noreturn]] inline void AfxThrowResourceException()
{
    throw CResourceException();
}

[[noreturn]] inline void AfxThrowUserException()
{
    throw CUserException();
}

[[noreturn]] inline void AfxThrowInvalidArgException()
{
    throw CInvalidArgException();
}
