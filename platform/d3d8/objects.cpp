// Reference counting, injected failures, and the resources a device creates: surfaces,
// textures, vertex and index buffers.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "d3d8/d3d8_internal.h"

namespace {

// Rises and falls in the D3d8Object constructor and destructor, so texture levels count as well as
// their texture. It is a plain int, without a lock or atomic access.
int g_liveObjects = 0;

int d3do_bytes_per_pixel(D3DFORMAT format) { return raster_bytes_per_pixel(uint32_t(format)); }

}  // namespace

// [SECTION] Reference counting

D3d8Object::D3d8Object() { ++g_liveObjects; }
D3d8Object::~D3d8Object() { --g_liveObjects; }

int d3d8_live_objects() { return g_liveObjects; }

// refs is the total and bindRefs the part taken by d3d8_bind, so their difference is what the
// program owns. When that difference goes from 0 to 1 the object takes one reference on its
// holder. A texture level at refs 0 thus becomes 1 and adds one to its texture, while a second
// call leaves the texture alone.
ULONG d3d8_add_ref(D3d8Object* object)
{
    ++object->refs;
    if (object->refs - object->bindRefs == 1 && object->holder)
        d3d8_add_ref(object->holder);
    return object->refs;
}

ULONG d3d8_release(D3d8Object* object)
{
    // A release the program does not own a reference for is ignored rather than
    // destroying what a device still holds.
    if (object->refs == object->bindRefs)
        return object->refs;
    const ULONG left = --object->refs;
    if (left - object->bindRefs > 0)
        return left;
    // Read now because the delete below may destroy the object.
    D3d8Object* holder = object->holder;
    // A texture level that reaches zero stays allocated, since the texture's destructor deletes
    // it.
    if (left == 0 && !object->ownedByHolder)
        delete object;
    // Reached only when the program's last reference goes, even if bindings keep the object alive;
    // it gives back what d3d8_add_ref took. For a texture level this can delete the texture and
    // the level with it, so only locals are used from here on.
    if (holder)
        d3d8_release(holder);
    return left;
}

// Raises both counts, so the program's share stays the same and the holder is not involved.
void d3d8_bind(D3d8Object* object)
{
    ++object->refs;
    ++object->bindRefs;
}

// Must pair with an earlier d3d8_bind, as neither count is checked. An object the program has
// already released, with refs 1 and bindRefs 1, drops to zero here and is deleted unless its
// holder owns it.
void d3d8_unbind(D3d8Object* object)
{
    --object->bindRefs;
    if (--object->refs == 0 && !object->ownedByHolder)
        delete object;
}

HRESULT d3d8_get_device(D3d8Device* device, IDirect3DDevice8** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *ppDevice = device;
    return D3D_OK;
}

// [SECTION] Injected failures

HRESULT d3d8_injected(MachineD3DCall call)
{
    // A reference, so the countdowns below persist between calls. With skip 1 and times 2, the
    // first call succeeds, the next two fail and the entry is then disarmed.
    MachineD3DFailure& failure = machine().d3d.failures[call];
    if (failure.result == 0 || failure.times == 0)
        return D3D_OK;
    if (failure.skip > 0) {
        --failure.skip;
        return D3D_OK;
    }
    // Copied first because the reset below clears the entry.
    const HRESULT result = failure.result;
    if (failure.times > 0 && --failure.times == 0)
        failure = MachineD3DFailure();
    return result;
}

void d3d8_unsupported(const char* what)
{
    // Lives for the whole process, so each distinct text is printed once.
    static std::set<std::string> reported;
    if (reported.insert(what).second)
        std::fprintf(stderr, "[d3d8] unsupported: %s\n", what);
}

// [SECTION] Surfaces

D3d8Surface::D3d8Surface(D3d8Device* owner, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                         D3DMULTISAMPLE_TYPE multiSample)
    : device(owner)
{
    const int bytes = d3do_bytes_per_pixel(format);
    // A multisampled surface keeps one plane of pixels per sample.
    const int samples = multiSample == D3DMULTISAMPLE_NONE ? 1 : int(multiSample);
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    // Size covers one sample plane, while memory holds one per sample. At 640x480 and 2 bytes per
    // pixel, Size is 614400, and 4 samples allocate 2457600 bytes.
    desc.Size = UINT(size_t(width) * height * bytes);
    desc.MultiSampleType = multiSample;
    desc.Width = width;
    desc.Height = height;
    memory.assign(size_t(desc.Size) * samples, 0);
    // raster points into memory, so the vector must not be reallocated while the surface is in
    // use.
    raster.pixels = memory.data();
    raster.width = int(width);
    raster.height = int(height);
    raster.pitch = int(width) * bytes;
    raster.format = uint32_t(format);
    raster.samples = samples;
    // The zeroed planes hold equal samples.
    raster_attach_sample_state(&raster, &sampleState);
}

D3d8Surface::~D3d8Surface()
{
    // A texture level leaves this to its texture, which erases itself from the pool.
    if (device && !container)
        device->defaultPool.erase(this);
}

HRESULT D3d8Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = desc;
    return D3D_OK;
}

HRESULT D3d8Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    (void)Flags;
    // Samples are never seen one by one: a multisampled surface cannot be locked.
    if (!pLockedRect || !lockable || locked || desc.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    RECT whole = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    const RECT r = pRect ? *pRect : whole;
    // Right and bottom are exclusive; empty or inverted rectangles are refused.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    // Asked only after the arguments pass, so an invalid call does not use up an injected
    // failure's skip or times.
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_LOCK_RECT); hr != D3D_OK)
        return hr;
    // The program reads what was drawn: a scene the tile renderer still holds is written first.
    if (device && device->renderTarget == this)
        d3d8_device_flush(device);
    if (device && device->depthStencil == this)
        d3d8_device_settle(device);
    const int bytes = d3do_bytes_per_pixel(desc.Format);
    pLockedRect->Pitch = raster.pitch;
    // Rows are packed without padding. For a surface 64 pixels wide at 2 bytes per pixel the pitch
    // is 128, so left 8, top 2 starts at byte 272.
    pLockedRect->pBits = memory.data() + size_t(r.top) * raster.pitch + size_t(r.left) * bytes;
    locked = true;
    return D3D_OK;
}

HRESULT D3d8Surface::UnlockRect()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

// An unchecked downcast: the pointer must be null or refer to a D3d8Surface.
D3d8Surface* d3d8_surface(IDirect3DSurface8* surface) { return static_cast<D3d8Surface*>(surface); }

// [SECTION] Textures

D3d8Texture::D3d8Texture(D3d8Device* owner, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : device(owner)
{
    // Each side halves, rounding down, and stops at 1: 8x2 with four levels gives 8x2, 4x1, 2x1
    // and 1x1.
    for (UINT i = 0; i < levelCount; ++i) {
        D3d8Surface* level = new D3d8Surface(owner, width, height, format, usage, pool, D3DMULTISAMPLE_NONE);
        level->container = this;
        level->holder = this;
        level->ownedByHolder = true;
        // The program owns no reference to a level until it asks for one.
        level->refs = 0;
        // Textures in video memory can only be written through rendering.
        level->lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
        level->desc.Type = D3DRTYPE_SURFACE;
        levels.push_back(level);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

D3d8Texture::~D3d8Texture()
{
    // Uses the device, which must therefore still exist when the texture is destroyed.
    device->defaultPool.erase(this);
    for (D3d8Surface* level : levels)
        delete level;
}

HRESULT D3d8Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= levels.size())
        return D3DERR_INVALIDCALL;
    return levels[Level]->GetDesc(pDesc);
}

HRESULT D3d8Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel)
{
    if (!ppSurfaceLevel)
        return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = nullptr;
    // The output is already null here, so a bad index leaves the caller with a null pointer.
    if (Level >= levels.size())
        return D3DERR_INVALIDCALL;
    levels[Level]->AddRef();
    *ppSurfaceLevel = levels[Level];
    return D3D_OK;
}

HRESULT D3d8Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (Level >= levels.size())
        return D3DERR_INVALIDCALL;
    // The locked flag belongs to the level, so different levels can be locked at the same time.
    return levels[Level]->LockRect(pLockedRect, pRect, Flags);
}

HRESULT D3d8Texture::UnlockRect(UINT Level)
{
    if (Level >= levels.size())
        return D3DERR_INVALIDCALL;
    return levels[Level]->UnlockRect();
}

// [SECTION] Vertex and index buffers

HRESULT D3d8Buffer::lock(UINT offset, UINT size, BYTE** ppbData, DWORD flags)
{
    (void)flags;
    if (!ppbData)
        return D3DERR_INVALIDCALL;
    *ppbData = nullptr;
    // A size of 0 locks from the offset to the end.
    if (size == 0 && offset <= memory.size())
        size = UINT(memory.size()) - offset;
    // Comparing size with the bytes that remain avoids the wraparound offset + size could have,
    // and testing offset first keeps the subtraction from going below zero. In a 100-byte buffer,
    // offset 40 with size 0 has become 60 and passes.
    if (locked || offset > memory.size() || size > memory.size() - offset)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_LOCK_BUFFER); hr != D3D_OK)
        return hr;
    *ppbData = memory.data() + offset;
    // Set only after every check has passed, so a failed lock needs no unlock.
    locked = true;
    return D3D_OK;
}

HRESULT D3d8Buffer::unlock()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

D3d8VertexBuffer::~D3d8VertexBuffer() { device->defaultPool.erase(this); }

HRESULT D3d8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = buffer.usage;
    pDesc->Pool = buffer.pool;
    pDesc->Size = UINT(buffer.memory.size());
    pDesc->FVF = fvf;
    return D3D_OK;
}

D3d8IndexBuffer::~D3d8IndexBuffer() { device->defaultPool.erase(this); }

HRESULT D3d8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    pDesc->Format = format;
    pDesc->Type = D3DRTYPE_INDEXBUFFER;
    pDesc->Usage = buffer.usage;
    pDesc->Pool = buffer.pool;
    pDesc->Size = UINT(buffer.memory.size());
    return D3D_OK;
}
