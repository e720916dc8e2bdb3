// compat/com.h — reference-counted interfaces, GUIDs, HRESULTs and CoCreateInstance over our own
// table of classes.
//
// The DirectX stand-ins provide the functions declared at the end of this header (compat/ddraw/,
// compat/dinput/, compat/dsound/); CoCreateInstance (compat/win32/com.cpp) and the library table
// behind LoadLibraryA/GetProcAddress (compat/win32/library.cpp) refer to them. A com_Create*
// function gets the requested interface id and returns the new object (one reference) through
// `out`, or a failing HRESULT (E_NOINTERFACE for an id it does not know).
#pragma once

#include "compat/win32.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; i++)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline BOOL IsEqualGUID(const GUID& a, const GUID& b) { return a == b ? TRUE : FALSE; }
inline BOOL IsEqualIID(const IID& a, const IID& b) { return IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };

// ---- results (the real numbers: the error-text table is keyed by them) ----
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_ABORT = HRESULT(0x80004004u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
constexpr HRESULT E_HANDLE = HRESULT(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);

// CoCreateInstance class contexts.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

// The base of every interface. Objects start with one reference; Release at zero deletes.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

// The interface id of IUnknown itself (our own value; QueryInterface of it always succeeds).
inline constexpr IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

// The reference count an implementation embeds: AddRef returns refs.Add(), Release returns
// refs.Drop() and deletes the object when that gives 0.
struct ComRefCount {
    ULONG count = 1;
    ULONG Add() { return ++count; }
    ULONG Drop() { return count ? --count : 0; }
};

// The IUnknown part of an object that implements one interface: it answers to IUnknown and to
// the interface ids it is given, starts with one reference and deletes itself at the last Release.
template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return refs_.Add(); }
    ULONG Release() override
    {
        ULONG n = refs_.Drop();
        if (n == 0) delete this;
        return n;
    }

protected:
    template <class... Ids>
    HRESULT Answer(REFIID iid, void** out, const Ids&... ids)
    {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || ((iid == ids) || ...)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    ComRefCount refs_;
};

// The classes CoCreateInstance knows (our own numbers).
inline constexpr CLSID CLSID_DirectDraw = { 0x51A1E001, 0x5148, 0x0001, { 'Q', 'H', 'c', 'o', 'm', 'p', 'a', 't' } };
inline constexpr CLSID CLSID_DirectInput = { 0x51A1E002, 0x5148, 0x0001, { 'Q', 'H', 'c', 'o', 'm', 'p', 'a', 't' } };
inline constexpr CLSID CLSID_DirectSound = { 0x51A1E003, 0x5148, 0x0001, { 'Q', 'H', 'c', 'o', 'm', 'p', 'a', 't' } };

HRESULT CoInitialize(LPVOID reserved);   // S_OK the first time, S_FALSE when already initialised
void CoUninitialize();
// CO_E_NOTINITIALIZED before CoInitialize, CLASS_E_NOAGGREGATION with an outer object,
// REGDB_E_CLASSNOTREG for a class not in the table.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);

// ---- provided by the DirectX stand-ins (see the top of this header) ----
struct IDirectDraw;
struct IDirectInputA;
HRESULT com_CreateDirectDraw(REFIID iid, void** out);
HRESULT com_CreateDirectInput(REFIID iid, void** out);
HRESULT com_CreateDirectSound(REFIID iid, void** out);

// The entry points LoadLibraryA/GetProcAddress hand out ("DDRAW.DLL", "DINPUT.DLL").
using DDENUMCALLBACKEXA = BOOL (*)(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR monitor);
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer);
HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* out, REFIID iid, IUnknown* outer);
HRESULT DirectDrawEnumerateExA(DDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out, IUnknown* outer);

// Test hook: whether CoInitialize is in force (its count).
int com_InitCount();
