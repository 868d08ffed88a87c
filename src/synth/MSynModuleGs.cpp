/*
 * Creates the synthesizer's own parts and drum maps, then starts the voice pool and last the GS
 * module, whose reset needs the rest in place.
 */
#include "synth/MSynModuleGs.h"
#include <new>

MSynModuleGs::MSynModuleGs (int32_t ports, int32_t partsPerPort, int32_t mapsPerPort, int32_t voices, int32_t outputs,
                            int32_t buses, int32_t readers)
    : MMidModuleGs (ports, partsPerPort, mapsPerPort),
      MSynVoicesWtbl (ports, partsPerPort, voices, outputs, buses, readers)
{
}

// Bases are destroyed in reverse order, so the pool, the second base, would be gone before the
// first base released its parts and maps.
MSynModuleGs::~MSynModuleGs()
{
    // Parts and maps point into the pool: let them go first.
    for (auto& port : m_maps)
        for (auto& m : port)
            m.reset();
    for (auto& port : m_parts)
        for (auto& p : port)
            p.reset();
}

MSynPartGs* MSynModuleGs::GetSynPart (int32_t port, int32_t part) const
{
    return static_cast<MSynPartGs*> (GetPart (port, part));
}

int32_t MSynModuleGs::Initialize()
{
    int32_t err = CreateMissing (m_parts, MMidModule::m_partsPerPort,
                                 [this] (int32_t p, int32_t i) { return new (std::nothrow) MSynPartGs (p, i, this); });
    // Maps are attempted even if creating the parts failed; either failure ends the start-up
    // before the pool is touched.
    if (CreateMissing (m_maps, m_mapsPerPort,
                       [this] (int32_t p, int32_t m) { return new (std::nothrow) MSynMapGs (p, m, this); }) != SYN_OK)
        err = SYN_NO_OBJECT;
    if (err != SYN_OK)
        return err;
    err = MSynVoicesWtbl::Initialize();
    if (err != SYN_OK)
        return err;
    return MMidModuleGs::Initialize();
}
