#pragma once
// COM basics: IUnknown, sequential and seekable streams (IStream, STATSTG), HRESULT codes,
// and the class factory entry point. CoCreateInstance asks the class objects registered in
// this process (ComServer.h), then a creator a test installed; else REGDB_E_CLASSNOTREG.
#include <cstdint>
#include <functional>

#include "platform/win/Export.h"
#include "platform/win/FileTime.h"
#include "platform/win/LargeInteger.h"
#include "platform/win/system/Guid.h"
#include "platform/win/Types.h"

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

#ifndef S_OK
#define S_OK 0
#endif
#define S_FALSE 1
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#endif
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define STG_E_INVALIDFUNCTION (static_cast<HRESULT>(0x80030001u))
#define STG_E_ACCESSDENIED (static_cast<HRESULT>(0x80030005u))
#define STG_E_MEDIUMFULL (static_cast<HRESULT>(0x80030070u))
#define STG_E_INVALIDPOINTER (static_cast<HRESULT>(0x80030009u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_ALL 0x17

enum STGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum STREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1

struct STATSTG {
    wchar_t* pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* statistics, DWORD flag) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;

protected:
    ~IStream() = default;
};

HVN_PLATFORM_API extern const IID IID_IUnknown;
HVN_PLATFORM_API extern const IID IID_ISequentialStream;
HVN_PLATFORM_API extern const IID IID_IStream;

HVN_PLATFORM_API bool IsEqualGUID(const GUID& a, const GUID& b);

extern "C" {
// A stream over a global memory block (GlobalMemory.h), starting at its first byte; a null
// block gives a new empty one. The stream is as long as the block and cannot grow past it
// (a write or SetSize beyond answers STG_E_MEDIUMFULL), since a block keeps its handle for
// life. With deleteOnRelease the last Release frees the block; otherwise the caller does,
// after the stream is gone.
HVN_PLATFORM_API HRESULT CreateStreamOnHGlobal(HANDLE block, BOOL deleteOnRelease, IStream** stream);
HVN_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
}

namespace hvn::com {
// Test hook: a creator answers CoCreateInstance for the classes it knows (return
// REGDB_E_CLASSNOTREG for the rest); null removes it.
using Creator = std::function<HRESULT(REFCLSID, REFIID, void**)>;
HVN_PLATFORM_API void SetClassCreator(Creator creator);
} // namespace hvn::com
