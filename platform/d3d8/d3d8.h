// Direct3D 8: the values, structures and interfaces the program calls, declared by us.
// The interfaces are abstract classes; Direct3DCreate8 hands out our implementation,
// which renders with the CPU rasterizer and presents through the video backend.
//
// Index of this file:
// [SECTION] Basic types and return codes
// [SECTION] Enumerations and flags
// [SECTION] Formats and vertex formats
// [SECTION] Render states and texture stage states
// [SECTION] Capabilities
// [SECTION] Structures
// [SECTION] Interfaces
#pragma once

#include "win32/win32.h"

// [SECTION] Basic types and return codes

// The two Windows structures the Direct3D signatures need beyond win32.h.
struct GUID {
    // The members pack to 4 + 2 + 2 + 8 = 16 bytes with no padding, so a whole GUID can be
    // compared or copied as one block.
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// As in Windows, dwSize is the size of this header itself: four 4-byte fields and a 16-byte RECT
// make 32.
struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;               // rectangles in Buffer
    DWORD nRgnSize;             // bytes of Buffer
    RECT rcBound;
};

// A variable-length block: Buffer[1] marks where the rectangles begin, and the real length is the
// header plus rdh.nRgnSize. Three rectangles need 32 + 3 * 16 = 80 bytes, so sizeof(RGNDATA) must
// not be used to allocate or copy one.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];             // nCount RECTs
};

typedef DWORD D3DCOLOR;                         // 0xAARRGGBB

// Each channel is masked to 8 bits before shifting, so an oversized value wraps within its own
// byte and cannot spill into its neighbour: 256 becomes 0. D3DCOLOR_ARGB(0x80, 0xFF, 0x40, 0)
// gives 0x80FF4000. The arguments must be integers, since & does not accept floats.
#define D3DCOLOR_ARGB(a, r, g, b) \
    ((D3DCOLOR)((((a) & 0xFF) << 24) | (((r) & 0xFF) << 16) | (((g) & 0xFF) << 8) | ((b) & 0xFF)))
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xFF, r, g, b)
// Changes the argument order alone; the packed result still has alpha in the top byte.
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)

#define D3D_SDK_VERSION 220
// Adapter ordinals count from zero, so the valid ones run from 0 to GetAdapterCount() - 1.
#define D3DADAPTER_DEFAULT 0
// Sizes both text arrays of D3DADAPTER_IDENTIFIER8, terminator included; changing it moves every
// field that follows them.
#define MAX_DEVICE_IDENTIFIER_STRING 512
#define D3DENUM_NO_WHQL_LEVEL 0x00000002L

// The set top bit makes the result negative once cast to HRESULT, which is what FAILED tests for.
// The code is ORed into the low 16 bits and must fit there: 2156 is 0x86C, so D3DERR_INVALIDCALL
// is 0x8876086C.
#define MAKE_D3DHRESULT(code) ((HRESULT)(0x88760000u | (code)))

#define D3D_OK                              ((HRESULT)0)
#define D3DERR_WRONGTEXTUREFORMAT           MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION    MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG          MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION    MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG          MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS            MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER     MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE       MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE       MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER     MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE    MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR          MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND                     MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA                     MAKE_D3DHRESULT(2151)
// These two describe the stages of a lost device in Direct3D. DEVICELOST means it cannot be
// restored yet, so the program waits and asks again; DEVICENOTRESET means Reset may now be called.
#define D3DERR_DEVICELOST                   MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET               MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE                 MAKE_D3DHRESULT(2154)
#define D3DERR_INVALIDDEVICE                MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL                  MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL            MAKE_D3DHRESULT(2157)
#define D3DERR_OUTOFVIDEOMEMORY             MAKE_D3DHRESULT(380)

// [SECTION] Enumerations and flags

typedef enum _D3DDEVTYPE {
    // The FORCE_DWORD member, here and in the enumerations below, is no real choice: its large
    // value makes the compiler use at least 32 bits for the type, which keeps structure layouts
    // and DWORD conversions stable.
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_FORCE_DWORD = 0x7FFFFFFF
} D3DDEVTYPE;

typedef enum _D3DPOOL {
    // The pool decides what survives a Reset. Direct3D requires D3DPOOL_DEFAULT resources to be
    // released before Reset and created again after it, while managed and system memory ones keep
    // their contents.
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_FORCE_DWORD = 0x7FFFFFFF
} D3DPOOL;

// Bits that may be combined in a Usage argument. Direct3D accepts the render target and depth
// stencil bits with D3DPOOL_DEFAULT only.
#define D3DUSAGE_RENDERTARGET       0x00000001L
#define D3DUSAGE_DEPTHSTENCIL       0x00000002L
#define D3DUSAGE_WRITEONLY          0x00000008L
#define D3DUSAGE_SOFTWAREPROCESSING 0x00000010L
#define D3DUSAGE_DONOTCLIP          0x00000020L
#define D3DUSAGE_POINTS             0x00000040L
#define D3DUSAGE_RTPATCHES          0x00000080L
#define D3DUSAGE_NPATCHES           0x00000100L
#define D3DUSAGE_DYNAMIC            0x00000200L

typedef enum _D3DRESOURCETYPE {
    // Reported by GetType and by the Type field of the description structures. Check it before
    // casting a base interface pointer down to a concrete one.
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
    D3DRTYPE_FORCE_DWORD = 0x7FFFFFFF
} D3DRESOURCETYPE;

typedef enum _D3DMULTISAMPLE_TYPE {
    // Apart from NONE, each value equals its number of samples, and 1 is left out because a single
    // sample is the same as no multisampling.
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_3_SAMPLES = 3,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_5_SAMPLES = 5,
    D3DMULTISAMPLE_6_SAMPLES = 6,
    D3DMULTISAMPLE_7_SAMPLES = 7,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_9_SAMPLES = 9,
    D3DMULTISAMPLE_10_SAMPLES = 10,
    D3DMULTISAMPLE_11_SAMPLES = 11,
    D3DMULTISAMPLE_12_SAMPLES = 12,
    D3DMULTISAMPLE_13_SAMPLES = 13,
    D3DMULTISAMPLE_14_SAMPLES = 14,
    D3DMULTISAMPLE_15_SAMPLES = 15,
    D3DMULTISAMPLE_16_SAMPLES = 16,
    D3DMULTISAMPLE_FORCE_DWORD = 0x7FFFFFFF
} D3DMULTISAMPLE_TYPE;

typedef enum _D3DSWAPEFFECT {
    // Numbering starts at 1, so zero-filled present parameters do not name a valid swap effect and
    // the field must be set. Direct3D allows multisampling with DISCARD only.
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
    D3DSWAPEFFECT_FORCE_DWORD = 0x7FFFFFFF
} D3DSWAPEFFECT;

// These are bits, not counts, so that a set of them fits in D3DCAPS8::PresentationIntervals. THREE
// is therefore 4 and FOUR is 8; passing a plain 3 would mean ONE and TWO together.
#define D3DPRESENT_INTERVAL_DEFAULT   0x00000000L
#define D3DPRESENT_INTERVAL_ONE       0x00000001L
#define D3DPRESENT_INTERVAL_TWO       0x00000002L
#define D3DPRESENT_INTERVAL_THREE     0x00000004L
#define D3DPRESENT_INTERVAL_FOUR      0x00000008L
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000L

#define D3DPRESENT_RATE_DEFAULT       0x00000000
#define D3DPRESENT_RATE_UNLIMITED     0x7FFFFFFF

// Without this flag in the present parameters, Direct3D refuses LockRect on a back buffer.
#define D3DPRESENTFLAG_LOCKABLE_BACKBUFFER 0x00000001

#define D3DPRESENT_BACK_BUFFERS_MAX 3L

typedef enum _D3DBACKBUFFER_TYPE {
    D3DBACKBUFFER_TYPE_MONO = 0,
    D3DBACKBUFFER_TYPE_FORCE_DWORD = 0x7FFFFFFF
} D3DBACKBUFFER_TYPE;

// Direct3D expects exactly one of the three VERTEXPROCESSING bits, with the others added as
// options. FPU_PRESERVE matters to callers that compute in double precision, since Direct3D 8
// otherwise switches the x87 unit to single precision.
#define D3DCREATE_FPU_PRESERVE              0x00000002L
#define D3DCREATE_MULTITHREADED             0x00000004L
#define D3DCREATE_PUREDEVICE                0x00000010L
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING    0x00000080L

// Selects which buffers Clear touches; the matching Color, Z or Stencil argument is ignored for a
// bit that is not set. Asking for depth or stencil without such a buffer attached is an error in
// Direct3D.
#define D3DCLEAR_TARGET  0x00000001L
#define D3DCLEAR_ZBUFFER 0x00000002L
#define D3DCLEAR_STENCIL 0x00000004L

// DISCARD gives up the old contents, so the caller must rewrite everything it will draw.
// NOOVERWRITE promises that data used by earlier draws stays untouched, which suits appending to a
// buffer. READONLY promises no writes at all.
#define D3DLOCK_READONLY        0x00000010L
#define D3DLOCK_NOSYSLOCK       0x00000800L
#define D3DLOCK_NOOVERWRITE     0x00001000L
#define D3DLOCK_DISCARD         0x00002000L
#define D3DLOCK_NO_DIRTY_UPDATE 0x00008000L

typedef enum _D3DPRIMITIVETYPE {
    // Draw calls take a count of primitives, and this type turns it into vertices. For n
    // primitives that is n points, 2n for a line list, n + 1 for a line strip, 3n for a triangle
    // list and n + 2 for a strip or fan. Ten triangles use 30 vertices as a list but 12 as a
    // strip.
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    D3DPT_FORCE_DWORD = 0x7FFFFFFF
} D3DPRIMITIVETYPE;

// [SECTION] Formats and vertex formats

#define MAKEFOURCC(a, b, c, d) \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

typedef enum _D3DFORMAT {
    D3DFMT_UNKNOWN = 0,
    // Channel names run from the highest bits to the lowest. On a little-endian machine A8R8G8B8
    // therefore lies in memory as the bytes B, G, R, A, and R8G8B8 as B, G, R. An X channel takes
    // up space but carries no value.
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_G16R16 = 34,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_W11V11U10 = 65,
    D3DFMT_A2W10V10U10 = 67,
    // The first character goes into the lowest byte, so on a little-endian machine the code reads
    // in order in memory: 'U' is 0x55 at the bottom and the last 'Y' is 0x59 at the top.
    D3DFMT_UYVY = 0x59565955,                   // MAKEFOURCC('U', 'Y', 'V', 'Y')
    D3DFMT_YUY2 = 0x32595559,                   // MAKEFOURCC('Y', 'U', 'Y', '2')
    // Block-compressed formats store 4x4 texels together, 8 bytes a block for DXT1 and 16 for the
    // rest, so size cannot be found from bytes per pixel. A 64x64 DXT1 level has 16 * 16 blocks,
    // or 2048 bytes. DXT2 and DXT4 differ from DXT3 and DXT5 in holding colour already multiplied
    // by alpha.
    D3DFMT_DXT1 = 0x31545844,
    D3DFMT_DXT2 = 0x32545844,
    D3DFMT_DXT3 = 0x33545844,
    D3DFMT_DXT4 = 0x34545844,
    D3DFMT_DXT5 = 0x35545844,
    // From here to D16 come the depth formats, where S counts stencil bits and X unused ones.
    // Clearing or testing stencil needs a format with an S part.
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    // The last three real values describe buffers and not pixels. INDEX16 takes 2 bytes an index
    // and INDEX32 takes 4.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_FORCE_DWORD = 0x7FFFFFFF
} D3DFORMAT;

#define D3DFVF_RESERVED0      0x001
// The position kind is a number in bits 1 to 3, not a set of flags, so mask first and then compare
// for equality. Testing fvf & D3DFVF_XYZ alone would also match XYZB1, XYZB3 and XYZB5, which
// share bit 0x002.
#define D3DFVF_POSITION_MASK  0x00E
#define D3DFVF_XYZ            0x002
// Position is already in screen space: x, y, z and the reciprocal of w, four floats in all. Such
// vertices skip transformation and lighting.
#define D3DFVF_XYZRHW         0x004
// XYZB1 to XYZB5 put one to five blend values after x, y and z, so the position part grows from 16
// to 32 bytes.
#define D3DFVF_XYZB1          0x006
#define D3DFVF_XYZB2          0x008
#define D3DFVF_XYZB3          0x00A
#define D3DFVF_XYZB4          0x00C
#define D3DFVF_XYZB5          0x00E
// Vertex parts lie in a fixed order whatever order the flags are written in: position, normal,
// point size, diffuse, specular, texture coordinates. XYZRHW | DIFFUSE | TEX1 is 0x144 and takes
// 16 + 4 + 8 = 28 bytes, which is the stride to use with it.
#define D3DFVF_NORMAL         0x010
#define D3DFVF_PSIZE          0x020
#define D3DFVF_DIFFUSE        0x040
#define D3DFVF_SPECULAR       0x080
// The number of coordinate sets is a count, read as (fvf & MASK) >> SHIFT; 0x144 gives 1. TEX1 |
// TEX2 equals TEX3, so these must not be tested as separate flags.
#define D3DFVF_TEXCOUNT_MASK  0xF00
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0           0x000
#define D3DFVF_TEX1           0x100
#define D3DFVF_TEX2           0x200
#define D3DFVF_TEX3           0x300
#define D3DFVF_TEX4           0x400
#define D3DFVF_TEX5           0x500
#define D3DFVF_TEX6           0x600
#define D3DFVF_TEX7           0x700
#define D3DFVF_TEX8           0x800
#define D3DFVF_LASTBETA_UBYTE4 0x1000

// The code is not the number of floats: 0 means two, 1 means three, 2 means four and 3 means one.
// Two floats get code 0 so that a vertex format that says nothing about sizes has the usual pair.
#define D3DFVF_TEXTUREFORMAT2 0                 // two floats per set (the default)
#define D3DFVF_TEXTUREFORMAT1 3
#define D3DFVF_TEXTUREFORMAT3 1
#define D3DFVF_TEXTUREFORMAT4 2
// Each set has two bits, starting at bit 16 for set 0. D3DFVF_TEXCOORDSIZE3(1) is 1 << 18, or
// 0x40000, and (fvf >> (i * 2 + 16)) & 3 reads the code back.
#define D3DFVF_TEXCOORDSIZE1(i) (D3DFVF_TEXTUREFORMAT1 << ((i) * 2 + 16))
// Ignores i because code 0 leaves the two bits clear at whatever position they have.
#define D3DFVF_TEXCOORDSIZE2(i) (D3DFVF_TEXTUREFORMAT2)
#define D3DFVF_TEXCOORDSIZE3(i) (D3DFVF_TEXTUREFORMAT3 << ((i) * 2 + 16))
#define D3DFVF_TEXCOORDSIZE4(i) (D3DFVF_TEXTUREFORMAT4 << ((i) * 2 + 16))

// [SECTION] Render states and texture stage states

typedef enum _D3DRENDERSTATETYPE {
    // The numbering has gaps and the highest real state is 173, so a table indexed directly by
    // state needs 174 entries. This state takes a D3DZBUFFERTYPE value.
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_LINEPATTERN = 10,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    // With blending enabled, the source colour times this factor and the target colour times
    // D3DRS_DESTBLEND are combined by D3DRS_BLENDOP.
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    // A pixel is kept when its alpha compares true against this reference under D3DRS_ALPHAFUNC,
    // with the pixel's alpha on the left. GREATER with reference 0 drops fully transparent pixels.
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_ZVISIBLE = 30,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // Fog start, end and density are floats handed over as their raw bits in a DWORD, so 1.0f is
    // passed as 0x3F800000. A numeric cast would store 1, which reads back as a tiny float near
    // zero. The point size and point scale states work the same way.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_EDGEANTIALIAS = 40,
    D3DRS_ZBIAS = 47,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    // The three stencil operations cover separate outcomes: the stencil test fails, it passes but
    // depth fails (ZFAIL), or both pass (PASS). Each takes a D3DSTENCILOP value.
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    // The eight wrap states are consecutive, so coordinate set i uses D3DRS_WRAP0 + i.
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP1 = 129,
    D3DRS_WRAP2 = 130,
    D3DRS_WRAP3 = 131,
    D3DRS_WRAP4 = 132,
    D3DRS_WRAP5 = 133,
    D3DRS_WRAP6 = 134,
    D3DRS_WRAP7 = 135,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_SOFTWAREVERTEXPROCESSING = 153,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_PATCHSEGMENTS = 164,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONORDER = 172,
    D3DRS_NORMALORDER = 173,
    D3DRS_FORCE_DWORD = 0x7FFFFFFF
} D3DRENDERSTATETYPE;

typedef enum _D3DTEXTURESTAGESTATETYPE {
    // Texture stages form a chain: the result of one stage is D3DTA_CURRENT in the next, and the
    // chain ends at the first stage whose COLOROP is D3DTOP_DISABLE. Stages after it have no
    // effect, whatever their settings.
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    // The low 16 bits pick a coordinate set of the vertex; the high bits may hold a D3DTSS_TCI_*
    // value that replaces it with generated coordinates.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    // A float passed as raw bits, like the bump environment matrix, scale and offset states.
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
    // The third operand, used by the three-input operations MULTIPLYADD and LERP.
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_FORCE_DWORD = 0x7FFFFFFF
} D3DTEXTURESTAGESTATETYPE;

#define D3DTSS_TCI_PASSTHRU                    0x00000000
// The generator is ORed with a set index, which then still selects the wrap state. 0x00020001
// generates from the camera-space position and wraps by D3DRS_WRAP1.
#define D3DTSS_TCI_CAMERASPACENORMAL           0x00010000
#define D3DTSS_TCI_CAMERASPACEPOSITION         0x00020000
#define D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR 0x00030000

typedef enum _D3DTEXTUREOP {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    // Multiplies the two arguments; the 2X and 4X forms then scale the product by 2 or 4 and
    // clamp. With both at 0.5 the three give 0.25, 0.5 and 1.0.
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds and then subtracts 0.5, so an argument of 0.5 leaves the other unchanged: 0.75 + 0.5 -
    // 0.5 = 0.75.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    // Computes a + b - a * b, which approaches 1 without passing it: two halves give 0.75.
    D3DTOP_ADDSMOOTH = 11,
    // The blend operations compute arg1 * alpha + arg2 * (1 - alpha), differing in where alpha
    // comes from. The PM form leaves out the first multiplication because its colour has been
    // multiplied already.
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // Computes arg0 + arg1 * arg2, while LERP uses arg0 as the weight: arg0 * arg1 + (1 - arg0) *
    // arg2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
    D3DTOP_FORCE_DWORD = 0x7FFFFFFF
} D3DTEXTUREOP;

// An argument is a source in the low four bits plus optional modifiers above them. TEXTURE |
// COMPLEMENT is 0x12, and the mask recovers 2; comparing the unmasked value with D3DTA_TEXTURE
// would fail.
#define D3DTA_SELECTMASK     0x0000000F
#define D3DTA_DIFFUSE        0x00000000
#define D3DTA_CURRENT        0x00000001
#define D3DTA_TEXTURE        0x00000002
#define D3DTA_TFACTOR        0x00000003
#define D3DTA_SPECULAR       0x00000004
#define D3DTA_TEMP           0x00000005
#define D3DTA_COMPLEMENT     0x00000010
#define D3DTA_ALPHAREPLICATE 0x00000020

typedef enum _D3DTEXTUREFILTERTYPE {
    // As the mip filter, NONE turns mipmapping off, so sampling stays on the largest level in use.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_FLATCUBIC = 4,
    D3DTEXF_GAUSSIANCUBIC = 5,
    D3DTEXF_FORCE_DWORD = 0x7FFFFFFF
} D3DTEXTUREFILTERTYPE;

typedef enum _D3DTEXTUREADDRESS {
    // For a coordinate of 1.25, WRAP samples at 0.25, MIRROR at 0.75, CLAMP at the edge 1.0, and
    // BORDER returns the border colour. MIRRORONCE mirrors around zero and then clamps.
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
    D3DTADDRESS_FORCE_DWORD = 0x7FFFFFFF
} D3DTEXTUREADDRESS;

typedef enum _D3DBLEND {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // The colour factor is min(source alpha, 1 - target alpha), and the alpha factor is 1. The two
    // BOTH values below, set as the source factor, also fix the target factor and override
    // D3DRS_DESTBLEND.
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_FORCE_DWORD = 0x7FFFFFFF
} D3DBLEND;

typedef enum _D3DBLENDOP {
    D3DBLENDOP_ADD = 1,
    // Source minus target; REVSUBTRACT swaps the two, so the order matters when choosing between
    // them.
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
    D3DBLENDOP_FORCE_DWORD = 0x7FFFFFFF
} D3DBLENDOP;

typedef enum _D3DCMPFUNC {
    // The new value stands on the left: LESS passes when it is smaller than the stored one. Each
    // value minus one is a bit mask with 1 for less, 2 for equal and 4 for greater, so LESSEQUAL
    // is 4 - 1 = 3 = 1 | 2, and ALWAYS is 7, all three bits.
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
    D3DCMP_FORCE_DWORD = 0x7FFFFFFF
} D3DCMPFUNC;

typedef enum _D3DCULL {
    // The value names the winding that is thrown away, not the one that is kept: D3DCULL_CCW
    // discards triangles whose vertices run counterclockwise on the screen.
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
    D3DCULL_FORCE_DWORD = 0x7FFFFFFF
} D3DCULL;

typedef enum _D3DFILLMODE {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
    D3DFILL_FORCE_DWORD = 0x7FFFFFFF
} D3DFILLMODE;

typedef enum _D3DSHADEMODE {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
    D3DSHADE_FORCE_DWORD = 0x7FFFFFFF
} D3DSHADEMODE;

typedef enum _D3DZBUFFERTYPE {
    // FALSE and TRUE match the BOOL values, so a plain boolean works for D3DRS_ZENABLE.
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
    D3DZB_USEW = 2,
    D3DZB_FORCE_DWORD = 0x7FFFFFFF
} D3DZBUFFERTYPE;

typedef enum _D3DFOGMODE {
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    // Linear fog computes (end - d) / (end - start), clamped to 0..1, where 1 means no fog. With
    // start 10 and end 50, distance 20 gives 30 / 40 = 0.75. EXP and EXP2 use the density and not
    // the two distances.
    D3DFOG_LINEAR = 3,
    D3DFOG_FORCE_DWORD = 0x7FFFFFFF
} D3DFOGMODE;

typedef enum _D3DMATERIALCOLORSOURCE {
    // COLOR1 is the vertex's diffuse colour and COLOR2 its specular colour. The choice counts
    // while D3DRS_COLORVERTEX is on; otherwise the material is used.
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
    D3DMCS_FORCE_DWORD = 0x7FFFFFFF
} D3DMATERIALCOLORSOURCE;

typedef enum _D3DSTENCILOP {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    // The SAT forms stop at the ends of the range, whereas INCR and DECR wrap: with 8 stencil
    // bits, incrementing 255 stays at 255 here but becomes 0 with INCR.
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
    D3DSTENCILOP_FORCE_DWORD = 0x7FFFFFFF
} D3DSTENCILOP;

// Red is the lowest bit here, the reverse of D3DCOLOR, where blue is lowest, so one cannot be
// derived from the other by shifting. Red, green and blue without alpha make 7.
#define D3DCOLORWRITEENABLE_RED   (1L << 0)
#define D3DCOLORWRITEENABLE_GREEN (1L << 1)
#define D3DCOLORWRITEENABLE_BLUE  (1L << 2)
#define D3DCOLORWRITEENABLE_ALPHA (1L << 3)

// [SECTION] Capabilities

#define D3DCAPS2_FULLSCREENGAMMA   0x00020000L
#define D3DCAPS2_CANRENDERWINDOWED 0x00080000L
#define D3DCAPS2_CANCALIBRATEGAMMA 0x00100000L
#define D3DCAPS2_CANMANAGERESOURCE 0x10000000L
#define D3DCAPS2_DYNAMICTEXTURES   0x20000000L

#define D3DDEVCAPS_EXECUTESYSTEMMEMORY     0x00000010L
#define D3DDEVCAPS_EXECUTEVIDEOMEMORY      0x00000020L
#define D3DDEVCAPS_TLVERTEXSYSTEMMEMORY    0x00000040L
#define D3DDEVCAPS_TLVERTEXVIDEOMEMORY     0x00000080L
#define D3DDEVCAPS_TEXTURESYSTEMMEMORY     0x00000100L
#define D3DDEVCAPS_TEXTUREVIDEOMEMORY      0x00000200L
#define D3DDEVCAPS_DRAWPRIMTLVERTEX        0x00000400L
#define D3DDEVCAPS_CANRENDERAFTERFLIP      0x00000800L
#define D3DDEVCAPS_TEXTURENONLOCALVIDMEM   0x00001000L
#define D3DDEVCAPS_DRAWPRIMITIVES2         0x00002000L
#define D3DDEVCAPS_SEPARATETEXTUREMEMORIES 0x00004000L
#define D3DDEVCAPS_DRAWPRIMITIVES2EX       0x00008000L
// In Direct3D, this bit is what permits D3DCREATE_HARDWARE_VERTEXPROCESSING; without it a device
// has to be created with software processing.
#define D3DDEVCAPS_HWTRANSFORMANDLIGHT     0x00010000L
#define D3DDEVCAPS_CANBLTSYSTONONLOCAL     0x00020000L
#define D3DDEVCAPS_HWRASTERIZATION         0x00080000L
#define D3DDEVCAPS_PUREDEVICE              0x00100000L
#define D3DDEVCAPS_QUINTICRTPATCHES        0x00200000L
#define D3DDEVCAPS_RTPATCHES               0x00400000L
#define D3DDEVCAPS_RTPATCHHANDLEZERO       0x00800000L
#define D3DDEVCAPS_NPATCHES                0x01000000L

// [SECTION] Structures

typedef struct _D3DDISPLAYMODE {
    UINT Width;                 // pixels
    UINT Height;                // pixels
    UINT RefreshRate;           // Hz; 0 = the adapter's default
    D3DFORMAT Format;
} D3DDISPLAYMODE;

typedef struct _D3DADAPTER_IDENTIFIER8 {
    char Driver[MAX_DEVICE_IDENTIFIER_STRING];
    char Description[MAX_DEVICE_IDENTIFIER_STRING];
    // Windows driver versions pack four 16-bit parts, from product in the highest word down to
    // build in the lowest, so two versions compare correctly as one 64-bit number.
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
} D3DADAPTER_IDENTIFIER8;

// Can be read through IDirect3D8 before a device exists, to choose creation flags, and again from
// the device itself.
typedef struct _D3DCAPS8 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;                // D3DCAPS2_*
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;              // D3DDEVCAPS_*
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    // May be lower than MaxTextureBlendStages, as a stage can combine colours without sampling a
    // texture; check both limits before setting up a chain.
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    // Direct3D reports 0xFFFF here when 32-bit indices are not supported.
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;      // bytes
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float MaxPixelShaderValue;
} D3DCAPS8;

// CreateDevice and Reset take this by non-const pointer, so its fields may differ after the call;
// set them again before reusing it.
typedef struct _D3DPRESENT_PARAMETERS_ {
    UINT BackBufferWidth;       // 0 in a window: the client width
    UINT BackBufferHeight;      // 0 in a window: the client height
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;       // 0 counts as 1; at most 3
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;         // NULL: the focus window
    BOOL Windowed;
    // When TRUE, the device makes its own depth buffer in AutoDepthStencilFormat, which must then
    // be a valid depth format; when FALSE that format is ignored.
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;                // D3DPRESENTFLAG_*
    UINT FullScreen_RefreshRateInHz;       // 0 in a window
    UINT FullScreen_PresentationInterval;  // D3DPRESENT_INTERVAL_*; 0 in a window
} D3DPRESENT_PARAMETERS;

// Maps clip space to pixels: x from -1..1 becomes X + (x + 1) * Width / 2, so X = 100 and Width =
// 200 put x = 0 at pixel 200. Depth becomes MinZ + z * (MaxZ - MinZ).
typedef struct _D3DVIEWPORT8 {
    DWORD X;                    // pixels
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;                 // depth range, 0..1
    float MaxZ;
} D3DVIEWPORT8;

typedef struct _D3DRECT {
    // With exclusive right and bottom edges the width is x2 - x1: 10 to 20 covers the ten pixels
    // 10 to 19.
    LONG x1;
    LONG y1;
    LONG x2;                    // exclusive
    LONG y2;                    // exclusive
} D3DRECT;

typedef struct _D3DLOCKED_RECT {
    // Step from row to row by this and not by width times pixel size, since rows may be padded.
    // Row y starts at (BYTE*)pBits + y * Pitch.
    INT Pitch;                  // bytes between rows
    void* pBits;                // first byte of the locked rectangle
} D3DLOCKED_RECT;

typedef struct _D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;                  // bytes of the surface
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
} D3DSURFACE_DESC;

typedef struct _D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;           // D3DFMT_VERTEXDATA
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;                  // bytes
    DWORD FVF;
} D3DVERTEXBUFFER_DESC;

typedef struct _D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;           // D3DFMT_INDEX16 or D3DFMT_INDEX32
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;                  // bytes
} D3DINDEXBUFFER_DESC;

// [SECTION] Interfaces
// Every interface counts references: AddRef and Release return the new count, and the
// object goes away when the count reaches zero.

struct IDirect3D8;
// Declared ahead because the interfaces refer to one another in their signatures, as when
// IDirect3D8 returns a device defined much later.
struct IDirect3DDevice8;
struct IDirect3DSurface8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DVertexBuffer8;
struct IDirect3DIndexBuffer8;

// Virtual calls go by position in the declaration, so adding or reordering methods requires
// rebuilding both the callers and the implementation.
struct IDirect3D8 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) = 0;
    virtual UINT GetAdapterModeCount(UINT Adapter) = 0;
    // Mode runs from 0 to GetAdapterModeCount(Adapter) - 1.
    virtual HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                    D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
    // Asks whether CheckFormat works for one kind of resource and usage while the display is in
    // AdapterFormat; a format good for textures may still be refused as a render target.
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                      DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                               BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
    // The new device comes back through the last argument, while the return value carries success
    // or failure. The caller owns the returned reference and must Release it.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface) = 0;

protected:
    // Protected and non-virtual, here and in the other interfaces: delete through an interface
    // pointer does not compile, so callers have to use Release, and destruction is left to the
    // implementing class, which knows the full type.
    ~IDirect3D8() = default;
};

struct IDirect3DResource8 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // By Direct3D's rule, a getter that hands out an interface adds a reference, which the caller
    // must Release or the object stays alive.
    virtual HRESULT GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource8() = default;
};

// Declares its own AddRef, Release and GetDevice and does not derive from IDirect3DResource8, so a
// surface pointer does not convert to a resource pointer.
struct IDirect3DSurface8 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    // A NULL pRect locks the whole surface. The pointer received is valid until UnlockRect, which
    // must follow before the surface is drawn with or locked again.
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface8() = default;
};

// The type SetTexture and GetTexture use. Locking needs IDirect3DTexture8, reached by a cast once
// GetType has returned D3DRTYPE_TEXTURE.
struct IDirect3DBaseTexture8 : IDirect3DResource8 {
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture8() = default;
};

// Level 0 is the largest, and each next level halves both sides with a minimum of 1. A 64x16
// texture goes 32x8, 16x4, 8x2, 4x1, 2x1, 1x1, seven levels in all.
struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) = 0;
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
    // Offset and size are in bytes, not vertices; zero for both locks the whole buffer. With a
    // 28-byte vertex, vertex 10 starts at offset 280.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;

protected:
    ~IDirect3DVertexBuffer8() = default;
};

struct IDirect3DIndexBuffer8 : IDirect3DResource8 {
    // Offsets are in bytes here too, so index 30 is at 60 with INDEX16 and at 120 with INDEX32.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;

protected:
    ~IDirect3DIndexBuffer8() = default;
};

struct IDirect3DDevice8 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDirect3D(IDirect3D8** ppD3D8) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* pCaps) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;
    // Rebuilds the back buffers with new settings. Render states return to their defaults in
    // Direct3D, so the program must set them again as well as recreate its D3DPOOL_DEFAULT
    // resources.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // NULL for all four arguments shows the entire back buffer in the device's own window.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) = 0;

    // Levels = 0 asks for the full chain down to 1x1.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer) = 0;
    virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       BOOL Lockable, IDirect3DSurface8** ppSurface) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface) = 0;
    // Takes no pool or usage: in Direct3D 8 an image surface lives in system memory and can be
    // locked, which makes it the usual place to read pixels back into.
    virtual HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) = 0;
    // Copies without scaling or format conversion. A NULL rectangle array copies the whole
    // surface, and a NULL point array keeps each rectangle at its source position.
    virtual HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                              IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) = 0;
    virtual HRESULT GetFrontBuffer(IDirect3DSurface8* pDestSurface) = 0;
    // A NULL pRenderTarget keeps the current colour target, but a NULL pNewZStencil detaches the
    // depth buffer, so pass the current one to keep it. Direct3D also resets the viewport to the
    // full target.
    virtual HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) = 0;
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) = 0;

    // Drawing belongs between BeginScene and EndScene, which must be paired, with Present called
    // after EndScene.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Count = 0 with NULL pRects clears the whole viewport, not the whole target, so set the
    // viewport first if it has been narrowed.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;
    // NULL unbinds the stage.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    // Each index read from StartIndex on has the base from SetIndices added: index 5 with base 100
    // fetches vertex 105. MinIndex and NumVertices state the range of vertices used, before that
    // base is added.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                         UINT StartIndex, UINT PrimitiveCount) = 0;
    // Reads vertices straight from the caller's memory. Direct3D clears stream 0 afterwards, so
    // call SetStreamSource again before the next DrawPrimitive.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    // Index data has no buffer to describe it, so its width comes from IndexDataFormat. The index
    // buffer binding is cleared along with stream 0.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) = 0;

    // In Direct3D 8 the handle may be a D3DFVF_* combination, which selects fixed-function
    // processing and tells how to read each vertex.
    virtual HRESULT SetVertexShader(DWORD Handle) = 0;
    virtual HRESULT GetVertexShader(DWORD* pHandle) = 0;
    // Stride is the distance in bytes between vertices and must agree with the vertex format, for
    // example 28 for format 0x144.
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) = 0;
    virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) = 0;
    // The base vertex is set here and not in the draw call, so meshes sharing one vertex buffer
    // need a new SetIndices call for each base.
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) = 0;

protected:
    ~IDirect3DDevice8() = default;
};

// Because the pointer is inside the typedef, const LPDIRECT3D8 makes the pointer constant and not
// the object it points to.
typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;
typedef IDirect3DIndexBuffer8* LPDIRECT3DINDEXBUFFER8;

// The Direct3D object: NULL unless SDKVersion is D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT SDKVersion);
