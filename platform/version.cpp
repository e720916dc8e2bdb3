// platform/version.cpp — the DirectX version probe, the processor clock and the result texts.
#include "platform/version.h"

#include "compat/ddraw.h"

#include <SDL.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Finds out which DirectX version the system offers, measures the processor clock and turns result
// codes into text. dx_ProbeDirectX climbs from the oldest interface to the newest and stores a
// version after each success, so the value stored last is the answer; dx_GetDirectXVersion hands
// on that value alone. The probe releases the objects and libraries it acquired before it returns.
// dx_GetResultText searches a constant table, and dx_GetCpuClock compares two ReadTimeStamp values
// around a fixed wait. The functions share no changing state, so they can be called in any order.
struct DxErrorText {
    // Unsigned because the codes have their top bit set: 0x80004001 does not fit an i32, and the
    // braces of the table would reject the narrowing.
    u32 code;
    // A string literal, valid for the whole run. Callers may keep the pointer, as gDxLastErrorText
    // does, and must not free it.
    const char* text;
};

// The search takes the first row with a matching code, so a second row for the same code would
// never be reached. The prefix names the section a row stands in and not the call that failed: an
// out-of-memory result, 0x8007000E, reads "DD:" even when sound or input returned it. Rows need no
// sorting, because the search is linear.
static const DxErrorText kDxErrorTexts[] = {
    // DirectDraw (and the generic COM results it shares)
    { 0x80004001, "DD: The opperation is not supported." },
    { 0x80004005, "DD: Generic failure." },
    { 0x800401F0, "DD: An attempt was made to invoke an interface member of a DirectDraw object\ncreated by "
                  "CoCreateInstance before it was initialized." },
    { 0x8007000E, "DD: DirectDraw does not have enough memory to perform the operation." },
    { 0x80070057, "DD: One or more of the parameters passed to the method are incorrect." },
    { 0x88760005, "DD: This object is already initialized." },
    { 0x8876000A, "DD: This surface cannot be attached to the requested surface." },
    { 0x88760014, "DD: This surface cannot be detached from the requested surface." },
    { 0x88760028, "DD: Support is currently not available." },
    { 0x88760037, "DD: An exception was encountered while performing the requested operation." },
    { 0x8876005A, "DD: The height of the provided rectangle is not a multiple of the required alignment." },
    { 0x8876005F, "DD: Unable to match the primary surface creation request with the existing\nprimary surface." },
    { 0x88760064, "DD: One or more of the capability bits passed to the callback function are incorrect." },
    { 0x8876006E, "DD: DirectDraw does not support the provided clip list." },
    { 0x88760078, "DD: DirectDraw does not support the requested mode." },
    { 0x88760082, "DD: DirectDraw received a pointer that was an invalid DirectDraw object." },
    { 0x88760091, "DD: The pixel format was invalid as specified." },
    { 0x88760096, "DD: The provided rectangle was invalid." },
    { 0x887600A0, "DD: One or more surfaces are locked, preventing the operation." },
    { 0x887600AA, "DD: There is no 3-D present." },
    { 0x887600B4,
      "DD: The operation cannot be carried out because no alpha-accelerating\nhardware is present or available." },
    { 0x887600CD, "DD: No clip list is available." },
    { 0x887600D2,
      "DD: The operation cannot be carried out because no color-conversion hardware\nis present or available." },
    { 0x887600D4, "DD: A create function was called without the cooperative level being set." },
    { 0x887600D7, "DD: The surface does not currently have a color key." },
    { 0x887600DC,
      "DD: The operation cannot be carried out because there is no hardware support\nfor the destination color key." },
    { 0x887600DE, "DD: DirectDraw support is not possible with the current display driver." },
    { 0x887600E1, "DD: The operation requires the application to have exclusive mode." },
    { 0x887600E6, "DD: Flipping visible surfaces is not supported." },
    { 0x887600F0, "DD: There is no GDI present." },
    { 0x887600FA, "DD: The operation cannot be carried out because no mirroring hardware is\npresent or available." },
    { 0x887600FF, "DD: The requested item was not found." },
    { 0x88760104, "DD: The operation cannot be carried out because no overlay hardware is\npresent or available." },
    { 0x88760118, "DD: The operation cannot be carried out because no appropriate raster\noperator hardware is present "
                  "or available." },
    { 0x88760122, "DD: The operation cannot be carried out because no rotation hardware is\npresent or available." },
    { 0x88760136, "DD: The operation cannot be carried out because there is no hardware support\nfor stretching." },
    { 0x8876013C, "DD: The surface is not using a 4-bit color palette and the requested operation\nrequires one." },
    { 0x8876013D,
      "DD: The surface is not using a 4-bit color index palette and the requested\noperation requires one." },
    { 0x88760140, "DD: The surface is not using an 8-bit color palette and the requested operation\nrequires one." },
    { 0x8876014A,
      "DD: The operation cannot be carried out because no texture-mapping hardware\nis present or available." },
    { 0x8876014F, "DD: There is no hardware support for vertical blank synchronized operations." },
    { 0x88760154, "DD: The operation to create a z-buffer in display memory or to perform a blit\nusing a z-buffer "
                  "cannot be carried out because there is no hardware support." },
    { 0x8876015E,
      "DD: The overlay surfaces cannot be z-layered based on the z-order because the\nhardware does not support it." },
    { 0x88760168, "DD: The hardware needed for the requested operation has already been allocated." },
    { 0x8876017C, "DD: DirectDraw does not have enough display memory to perform the operation." },
    { 0x8876017E, "DD: The hardware does not support clipped overlays." },
    { 0x88760180, "DD: An attempt was made to have more than one color key active on an overlay." },
    { 0x88760183, "DD: Access to this palette is refused because the palette is locked by another\nthread." },
    { 0x88760190, "DD: No source color key is specified for this operation." },
    { 0x8876019A, "DD: This surface is already attached to the surface it is being attached to." },
    { 0x887601A4, "DD: This surface is already a dependency of the surface it is being made a\ndependency of." },
    { 0x887601AE, "DD: Access to the surface is refused because the surface is locked by another\nthread." },
    { 0x887601B3, "DD: Access to this surface is refused because an attempt was made to lock the\nprimary surface "
                  "without DCI support." },
    { 0x887601B8, "DD: Access to the surface is refused because the surface is obscured." },
    { 0x887601C2,
      "DD: Access to the surface is refused because the surface memory is gone.\nThe surface must be restored." },
    { 0x887601CC, "DD: The requested surface is not attached." },
    { 0x887601D6, "DD: The height requested by DirectDraw is too large." },
    { 0x887601E0, "DD: The size requested by DirectDraw is too large." },
    { 0x887601EA, "DD: The width requested by DirectDraw is too large." },
    { 0x887601FE, "DD: The pixel format requested is not supported by DirectDraw." },
    { 0x88760208, "DD: The bitmask in the pixel format requested is not supported by DirectDraw." },
    { 0x88760219, "DD: A vertical blank is in progress." },
    { 0x8876021C,
      "DD: The previous blit operation that is transferring information to or from\nthis surface is incomplete." },
    { 0x88760230, "DD: The provided rectangle was not horizontally aligned on a required boundary." },
    { 0x88760231, "DD: The GUID passed to DirectDrawCreate is not a valid DirectDraw driver\nidentifier." },
    { 0x88760232, "DD: A DirectDraw object representing this driver has already been created\nfor this process." },
    { 0x88760233,
      "DD: A hardware-only DirectDraw object creation was attempted but the driver\ndid not support any hardware." },
    { 0x88760234, "DD: This process has already created a primary surface." },
    { 0x88760235, "DD: Software emulation is not available." },
    { 0x88760236, "DD: The region passed to IDirectDrawClipper::GetClipList is too small." },
    { 0x88760237,
      "DD: An attempt was made to set a clip list for a clipper object that is\nalready monitoring a window handle." },
    { 0x88760238, "DD: No clipper object is attached to the surface object." },
    { 0x88760239, "DD: Clipper notification requires a window handle, or no window handle has been\npreviously set as "
                  "the cooperative level window handle." },
    { 0x8876023A, "DD: The window handle used by DirectDraw has been subclassed." },
    { 0x8876023B, "DD: The cooperative level window handle has already been set." },
    { 0x8876023C, "DD: No palette object is attached to this surface." },
    { 0x8876023D, "DD: There is no hardware support for 16- or 256-color palettes." },
    { 0x8876023E,
      "DD: The BltFast operation cannot be carried out because a clipper is\nattached to the destination surface." },
    { 0x8876023F, "DD: No blitter hardware is present." },
    { 0x88760240, "DD: No DirectDraw raster operation (ROP) hardware is available." },
    { 0x88760241, "DD: The overlay is not visible." },
    { 0x88760242, "DD: No overlay destination has been established." },
    { 0x88760243, "DD: The position of the overlay on the destination is no longer legal." },
    { 0x88760244, "DD: An overlay component was called for a non-overlay surface." },
    { 0x88760245, "DD: An attempt was made to set the cooperative level when it was already set\nto exclusive." },
    { 0x88760246, "DD: An attempt was made to flip a surface that cannot be flipped." },
    { 0x88760247, "DD: Primary and 3-D surfaces, or surfaces that are implicitly created,\ncannot be duplicated." },
    { 0x88760248, "DD: An attempt was made to unlock a surface that was not locked." },
    { 0x88760249, "DD: A device context could not be created." },
    { 0x8876024A, "DD: No device context was ever created for this surface." },
    { 0x8876024B, "DD: This surface cannot be restored because it was created in a different mode." },
    { 0x8876024C, "DD: The surface cannot be restored because it is an implicitly created surface." },
    { 0x8876024D, "DD: The surface is not a palette-based surface." },
    { 0x8876024E, "DD: The display is currently in an unsupported mode." },
    { 0x8876024F, "DD: The operation cannot be carried out because no mipmap-capable texture\nmapping hardware is "
                  "present or available." },
    { 0x88760250, "DD: The requested action could not be performed because the surface was of\nthe wrong type." },
    { 0x88760258, "DD: The device does not support optimized surfaces." },
    { 0x88760259, "DD: The surface is an optimized surface, but it has not yet been allocated\nany memory." },
    { 0x8876026C, "DD: An attempt was made to create or set a device window without first setting\nthe focus window." },
    { 0x88760276, "DD: The attempted page lock operation failed." },
    { 0x88760280, "DD: A device context has already been returned for this surface." },
    { 0x88760294,
      "DD: An attempt was made to allocate non-local video memory from a device that\ndoes not support it." },
    { 0x887602A8, "DD: An attempt to page lock a surface failed." },
    { 0x887602B2, "DD: An attempt to page unlock a surface failed." },
    { 0x887602B7, "DD: An attempt was made to page unlock a surface with no outstanding page locks." },
    { 0x887602BB, "DD: There is more data available than the specified buffer size can hold." },
    // Direct3D: the result names
    { 0x887602BC, "D3D: BADMAJORVERSION" },
    { 0x887602BD, "D3D: BADMINORVERSION" },
    { 0x887602C1, "D3D: INVALID_DEVICE" },
    { 0x887602C2, "D3D: INITFAILED" },
    { 0x887602C3, "D3D: DEVICEAGGREGATED" },
    { 0x887602C6, "D3D: EXEXCUTE_CREATE_FAILED" },
    { 0x887602C7, "D3D: EXECUTE_DESTROY_FAILED" },
    { 0x887602C8, "D3D: EXECUTE_LOCK_FAILED" },
    { 0x887602C9, "D3D: EXECUTE_UNLOCK_FAILED" },
    { 0x887602CA, "D3D: EXECUTE_LOCKED" },
    { 0x887602CB, "D3D: EXECUTE_NOT_LOCKED" },
    { 0x887602CC, "D3D: EXECUTE_FAILED" },
    { 0x887602CD, "D3D: EXECUTE_CLIPPED_FAILED" },
    { 0x887602D0, "D3D: TEXTURE_NO_SUPPORT" },
    { 0x887602D1, "D3D: TEXTURE_CREATE_FAILED" },
    { 0x887602D2, "D3D: TEXTURE_DESTROY_FAILED" },
    { 0x887602D3, "D3D: TEXTURE_LOCK_FAILED" },
    { 0x887602D4, "D3D: TEXTURE_UNLOCK_FAILED" },
    { 0x887602D5, "D3D: TEXTURE_LOAD_FAILED" },
    { 0x887602D6, "D3D: TEXTURE_SWAP_FAILED" },
    { 0x887602D7, "D3D: TEXTURELOCKED" },
    { 0x887602D8, "D3D: TEXTURE_NOT_LOCKED" },
    { 0x887602D9, "D3D: TEXTURE_GETSURF_FAILED" },
    { 0x887602DA, "D3D: MATRIX_CREATE_FAILED" },
    { 0x887602DB, "D3D: MATRIX_DESTROY_FAILED" },
    { 0x887602DC, "D3D: MATRIX_SETDATA_FAILED" },
    { 0x887602DD, "D3D: MATRIX_GETDATA_FAILED" },
    { 0x887602DE, "D3D: SETVIEWPORTDATA_FAILED" },
    { 0x887602DF, "D3D: INVALIDCURRENTVIEWPORT" },
    { 0x887602E0, "D3D: INVALIDPRIMITIVETYPE" },
    { 0x887602E1, "D3D: INVALIDVERTEXTYPE" },
    { 0x887602E2, "D3D: TEXTURE_BADSIZE" },
    { 0x887602E3, "D3D: INVALIDRAMPTEXTURE" },
    { 0x887602E4, "D3D: MATERIAL_CREATE_FAILED" },
    { 0x887602E5, "D3D: MATERIAL_DESTROY_FAILED" },
    { 0x887602E6, "D3D: MATERIAL_SETDATA_FAILED" },
    { 0x887602E7, "D3D: MATERIAL_GETDATA_FAILED" },
    { 0x887602E8, "D3D: INVALIDPALETTE" },
    { 0x887602E9, "D3D: ZBUFF_NEEDS_SYTEMMEMORY" },
    { 0x887602EA, "D3D: ZBUFF_NEEDS_VIDEOMEMORY" },
    { 0x887602EB, "D3D: SURFNOTINVIDMEM" },
    { 0x887602EE, "D3D: LIGHT_SET_FAILED" },
    { 0x887602EF, "D3D: LIGHTHASVIEWPORT" },
    { 0x887602F0, "D3D: LIGHTNOTINTHISVIEWPORT" },
    { 0x887602F8, "D3D: SCENE_IN_SCENE" },
    { 0x887602F9, "D3D: SCENE_NOT_IN_SCENE" },
    { 0x887602FA, "D3D: SCENE_BEGIN_FAILED" },
    { 0x887602FB, "D3D: SCENE_END_FAILED" },
    { 0x88760302, "D3D: INBEGIN" },
    { 0x88760303, "D3D: NOTINBEGIN" },
    { 0x88760304, "D3D: NOVIEWPORTS" },
    { 0x88760305, "D3D: VIEWPORTDATANOTSET" },
    { 0x88760306, "D3D: VIEWPORTHASNODEVICE" },
    { 0x88760307, "D3D: NOCURRENTVIEWPORT" },
    // DirectSound
    { 0x80004002, "DS: The requested COM interface is not available." },
    { 0x80040110, "DS: The object does not support aggregation." },
    { 0x8878000A,
      "DS: The request failed because resources, such as a priority level,\nwere already in use by another caller." },
    { 0x8878001E, "DS: The control (volume, pan, and so forth) requested by the caller\nis not available." },
    { 0x88780032, "DS: This function is not valid for the current state of this object." },
    { 0x88780046, "DS: The caller does not have the priority level required for the function\nto succeed." },
    { 0x88780064, "DS: The specified wave format is not supported." },
    { 0x88780078, "DS: No sound driver is available for use." },
    { 0x88780082, "DS: The object is already initialized." },
    { 0x88780096, "DS: The buffer memory has been lost and must be restored." },
    { 0x887800A0, "DS: Another application has a higher priority level, preventing this call\nfrom succeeding." },
    { 0x887800AA, "DS: The Initialize member function has not been called or has not been called\nsuccessfully before "
                  "other methods were called." },
    // DirectInput
    { 0x80070005, "DI: Access to the device has been denied." },
};

// Does not return null, so the result can be printed or stored without a test. The code arrives
// signed, as DxResult holds it, and is compared by its bit pattern.
const char* dx_GetResultText(i32 code)
{
    // Success has no row in the table and would otherwise end in the text for unknown values.
    if (code == 0) return "No error.";
    // The cast turns a negative HRESULT back into its table form: -2147467259 becomes 0x80004005
    // and finds the generic failure. A library code such as -3 becomes 0xFFFFFFFD, which has no
    // row.
    for (const DxErrorText& e : kDxErrorTexts)
        if (e.code == u32(code)) return e.text;
    // Reached by positive codes too, since the table holds only values with the top bit set.
    return "DX: Unrecognized error value.";
}

// The text goes to an attached debugger, not to the user; the strings carry their own line ends
// because OutputDebugStringA adds none.
static void Debug(const char* text) { OutputDebugStringA(text); }

// Whether "DINPUT.DLL" is there with "DirectInputCreateA"; the library is freed at once.
static int HaveDirectInput()
{
    // Loading by name at run time lets the program start on a system without DirectInput; an
    // import would stop it before this test could run.
    HMODULE dinput = LoadLibraryA("DINPUT.DLL");
    if (!dinput) {
        Debug("Couldn't LoadLibrary DInput\r\n");
        return 0;
    }
    FARPROC create = GetProcAddress(dinput, "DirectInputCreateA");
    // Freed before the test below so that both outcomes release the library. From here on the
    // address in create may only be compared with null, not called, because its code may be
    // unloaded.
    FreeLibrary(dinput);
    if (!create) {
        Debug("Couldn't GetProcAddress DInputCreate\r\n");
        return 0;
    }
    return 1;
}

using DirectDrawCreateFn = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);

// Writes both outputs on every path, so neither pointer may be null. The version has the major
// number in its high byte, 0x700 for DirectX 7, and is 0 when nothing usable was found. The
// platform is 2 for the NT line, 1 for other Windows and 0 when the system or DirectDraw is
// unusable. A version of 0 can come with a platform of 1 or 2, when DirectDraw exists but the
// later surface test fails.
void dx_ProbeDirectX(u32* version, u32* platform)
{
    *version = 0;
    *platform = 0;
    OSVERSIONINFOA os{};
    // GetVersionExA reads this size to tell which structure it was given, and fails if it is not
    // set.
    os.dwOSVersionInfoSize = sizeof os;
    // Leaves both outputs at the 0 stored above.
    if (!GetVersionExA(&os)) return;
    if (os.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        *platform = 2;
        // NT before 4 counts as having no DirectX at all, so the platform goes back to 0 as well.
        if (os.dwMajorVersion < 4) {
            *platform = 0;
            return;
        }
        // NT 4 is settled by its version number and DirectInput alone, without creating a
        // DirectDraw object. Later NT systems fall through to the same interface tests as the
        // other Windows line.
        if (os.dwMajorVersion == 4) {
            *version = 0x200;
            if (HaveDirectInput()) *version = 0x300;   // the highest DirectX on NT 4
            return;
        }
    } else {
        *platform = 1;
    }

    // From here to the end there is no early return once the library is loaded: the failing
    // branches fall through to the common release code, and a new branch must do so too.
    HMODULE ddrawLib = LoadLibraryA("DDRAW.DLL");
    if (!ddrawLib) {
        *platform = 0;
        return;
    }
    // Null until created, so that the release code at the end can tell what exists whichever
    // branch was taken.
    IDirectDraw* ddraw = nullptr;
    IDirectDrawSurface* surface = nullptr;
    // Fetched by name for the same reason as the library: a missing export becomes a result of the
    // probe and not a failure to start.
    auto create = reinterpret_cast<DirectDrawCreateFn>(GetProcAddress(ddrawLib, "DirectDrawCreate"));
    if (!create) {
        *platform = 0;
        Debug("Couldn't LoadLibrary DDraw\r\n");
    } else if (FAILED(create(nullptr, &ddraw, nullptr)) || !ddraw) {
        // A failed call may not be relied on to leave the pointer null; clearing it keeps the
        // final Release from touching it.
        ddraw = nullptr;
        *platform = 0;
        Debug("Couldn't create DDraw\r\n");
    } else {
        // QueryInterface hands out an untyped pointer. One variable serves all the queries, since
        // each result is released before the next query is made.
        void* object = nullptr;
        *version = 0x100;
        // From here on a failure only ends the climb: DirectDraw itself works, so the version
        // stays at 0x100 and the platform is kept.
        if (FAILED(ddraw->QueryInterface(IID_IDirectDraw2, &object)) || !object) {
            Debug("Couldn't QI DDraw2\r\n");
        } else {
            // QueryInterface added a reference; only the existence of the interface matters, so it
            // is given back at once. Release belongs to IUnknown, so the exact type is not needed.
            static_cast<IUnknown*>(object)->Release();
            *version = 0x200;
            // DirectInput separates version 2 from 3. Without it the climb stops at 0x200 and no
            // surface is created, even if newer surface interfaces exist.
            if (HaveDirectInput()) {
                *version = 0x300;
                // A primary surface takes its size and format from the current display mode, so
                // the capability bits are the only field to fill in besides the size and flags.
                DDSURFACEDESC desc{};
                desc.dwSize = sizeof desc;
                desc.dwFlags = DDSD_CAPS;
                desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
                // The cooperative level must be set before CreateSurface, which otherwise fails.
                // DDSCL_NORMAL allows a null window, so the probe needs no window and leaves the
                // display mode alone. Failure here or in CreateSurface takes back the 0x300 and
                // reports 0.
                if (FAILED(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
                    *version = 0;
                    Debug("Couldn't Set coop level\r\n");
                } else if (FAILED(ddraw->CreateSurface(&desc, &surface, nullptr)) || !surface) {
                    // Cleared for the same reason as ddraw above: the release code tests this
                    // pointer.
                    surface = nullptr;
                    *version = 0;
                    Debug("Couldn't CreateSurface\r\n");
                } else {
                    // Ordered from old to new and paired by index with kVersions; both arrays and
                    // the loop limit must change together.
                    static const IID* const kSurfaceIds[] = {
                        &IID_IDirectDrawSurface3,
                        &IID_IDirectDrawSurface4,
                        &IID_IDirectDrawSurface7,
                    };
                    static const u32 kVersions[] = { 0x500, 0x600, 0x700 };
                    // Stops at the first interface that is absent and keeps the version of the one
                    // before. With surface interfaces 3 and 4 but not 7, the rounds store 0x500
                    // and 0x600, the third breaks off, and 0x600 is the result. If even the first
                    // is absent, 0x300 remains.
                    for (int i = 0; i < 3; i++) {
                        // Cleared each round, so that the null test judges this query and not the
                        // released pointer of the last one.
                        object = nullptr;
                        if (FAILED(surface->QueryInterface(*kSurfaceIds[i], &object)) || !object) break;
                        static_cast<IUnknown*>(object)->Release();
                        *version = kVersions[i];
                    }
                }
            }
        }
    }
    // Reverse order of creation: the surface belongs to the DirectDraw object, and the code of
    // both lies in the library, which must therefore be freed last.
    if (surface) surface->Release();
    if (ddraw) ddraw->Release();
    FreeLibrary(ddrawLib);
}

// Runs the whole probe on each call, loading libraries and creating objects, so a caller that
// needs the value often should keep it. The platform is dropped, and 0 stands for every kind of
// failure.
u32 dx_GetDirectXVersion()
{
    // Left unset because the probe stores 0 in both before it does anything else.
    u32 version, platform;
    dx_ProbeDirectX(&version, &platform);
    return version;
}

// The unit depends on the processor: counter ticks on x86, nanoseconds elsewhere. Only the
// difference of two readings has a meaning.
static u64 ReadTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    // Many processors run this counter at a constant rate, so the clock derived from it is that
    // rate and not the momentary speed of the core.
    return __rdtsc();
#else
    // Without a time-stamp counter the nanosecond clock stands in: 1000 MHz.
    // Whole seconds and the rest apart, so that the product cannot overflow.
    u64 count = SDL_GetPerformanceCounter(), frequency = SDL_GetPerformanceFrequency();
    // Multiplying the full count by 1000000000 would pass 64 bits at about 18.4 billion counts,
    // half an hour at 10 MHz. Split, a count of 25000003 at 10 MHz gives 2 s as 2000000000 plus
    // 5000003 counts as 500000300, together 2500000300 ns. The remainder stays below the
    // frequency, which keeps the second product small.
    return count / frequency * 1000000000ull + count % frequency * 1000000000ull / frequency;
#endif
}

// The wait cursor and a 100 ms wait between two counter reads; no priority is raised.
u32 dx_GetCpuClock()
{
    // SetCursor returns the cursor it replaces, which is kept to be put back after the
    // measurement. The calling thread is blocked meanwhile and handles no messages.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    u64 start = ReadTimeStamp();
    // Sets the scale of the result: the last line takes the ticks as those of 100 ms, so this
    // number and the factor 10 there belong together.
    Sleep(100);
    u64 end = ReadTimeStamp();
    SetCursor(previous);
    // Ticks in a tenth of a second, divided by a million and multiplied by 10, give MHz. The cast
    // cuts the fraction before the multiplication, so the result is a multiple of 10: 299987654
    // ticks become 299.98, then 299, then 2990. With the nanosecond clock 100 ms are 100000000
    // ticks, which gives the nominal 1000.
    return u32(double(end - start) * 0.000001) * 10;
}
