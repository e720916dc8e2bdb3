// compat/win32/com.cpp — CoInitialize and CoCreateInstance over the table of our own classes.
#include "compat/com.h"

// Creates COM objects by looking a class id up in a fixed table of factories. CoCreateInstance
// refuses to work until CoInitialize has raised the shared count, which CoUninitialize lowers
// again.
struct ComClass {
    const CLSID* clsid;
    HRESULT (*create)(REFIID iid, void** out);
};

static const ComClass kComClasses[] = {
    { .clsid = &CLSID_DirectDraw, .create = com_CreateDirectDraw },
    { .clsid = &CLSID_DirectInput, .create = com_CreateDirectInput },
    { .clsid = &CLSID_DirectSound, .create = com_CreateDirectSound },
};

static int sInitCount;

// The call that takes the count from 0 to 1 gets S_OK; nested ones get S_FALSE but still count.
HRESULT CoInitialize(LPVOID) { return sInitCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (sInitCount > 0) sInitCount--;
}

int com_InitCount() { return sInitCount; }

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (sInitCount == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    for (const ComClass& c : kComClasses)
        if (*c.clsid == clsid) return c.create(iid, out);
    return REGDB_E_CLASSNOTREG;
}
