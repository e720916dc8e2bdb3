// compat/win32/library.cpp — LoadLibraryA and GetProcAddress over a table of our own entry points.
// Nothing is loaded from disk: a "library" is a row of the table, its handle the row's address.
#include "compat/com.h"

#include <cstring>
#include <strings.h>

// Answers module and entry-point lookups from fixed tables compiled into the program. A name goes
// through FindModule to a row of sModules, the row's address becomes the handle, and
// GetProcAddress turns that handle back into the row and walks its entries. The rows live as long
// as the program, so there is no load count and no unload.
struct LibEntry {
    const char* name;
    FARPROC proc;
};

struct LibModule {
    const char* name;   // matched without regard to case, with or without ".dll"
    const LibEntry* entries;
    int missing;   // test hook: LoadLibraryA fails
};

// GetProcAddress stops at the row with a null name, so that row must stay last.
static const LibEntry kDdrawEntries[] = {
    { .name = "DirectDrawCreate", .proc = reinterpret_cast<FARPROC>(&DirectDrawCreate) },
    { .name = "DirectDrawCreateEx", .proc = reinterpret_cast<FARPROC>(&DirectDrawCreateEx) },
    { .name = "DirectDrawEnumerateExA", .proc = reinterpret_cast<FARPROC>(&DirectDrawEnumerateExA) },
    { .name = nullptr, .proc = nullptr },
};

static const LibEntry kDinputEntries[] = {
    { .name = "DirectInputCreateA", .proc = reinterpret_cast<FARPROC>(&DirectInputCreateA) },
    { .name = nullptr, .proc = nullptr },
};

static LibModule sModules[] = {
    { .name = "DDRAW", .entries = kDdrawEntries, .missing = 0 },
    { .name = "DINPUT", .entries = kDinputEntries, .missing = 0 },
};

// Takes the part after the last slash and drops a ".dll" ending: "C:\WINDOWS\ddraw.dll" gives
// "ddraw.dll", its length goes from 9 to 5, and the DDRAW row matches.
static LibModule* FindModule(LPCSTR name)
{
    if (!name) return nullptr;
    const char* base = name;
    for (const char* p = name; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    size_t len = std::strlen(base);
    if (len > 4 && strcasecmp(base + len - 4, ".dll") == 0) len -= 4;
    // The lengths must agree too, or "DDRAWEX" would match DDRAW on its first five letters.
    for (LibModule& m : sModules)
        if (std::strlen(m.name) == len && strncasecmp(base, m.name, len) == 0) return &m;
    return nullptr;
}

HMODULE LoadLibraryA(LPCSTR name)
{
    LibModule* m = FindModule(name);
    if (!m || m->missing) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(m);
}

// Compares addresses and never follows the handle, so null or a foreign handle simply gives null.
static LibModule* ModuleOf(HMODULE module)
{
    for (LibModule& m : sModules)
        if (reinterpret_cast<HMODULE>(&m) == module) return &m;
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    LibModule* m = ModuleOf(module);
    if (!m || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    for (const LibEntry* e = m->entries; e->name; e++)
        if (std::strcmp(e->name, name) == 0) return e->proc;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) { return ModuleOf(module) ? TRUE : FALSE; }

HMODULE GetModuleHandleA(LPCSTR name)
{
    static char sProgram;   // the program's own module handle
    if (!name) return reinterpret_cast<HMODULE>(&sProgram);
    return LoadLibraryA(name);
}

// Affects later LoadLibraryA calls only; a handle already given out still resolves its entry
// points.
void w32_SetLibraryMissing(LPCSTR name, int missing)
{
    LibModule* m = FindModule(name);
    if (m) m->missing = missing;
}
