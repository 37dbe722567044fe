/*
 * Keeps one process-wide factory that install() replaces and create() calls, giving a null pointer
 * while none is set.
 */
#include "platform/NyroLiveArea.h"

namespace {
NyroLiveArea::Factory &installedFactory()
{
    static NyroLiveArea::Factory factory;
    return factory;
}
} // namespace

void NyroLiveArea::install(Factory factory) { installedFactory() = std::move(factory); }

std::unique_ptr<NyroLiveArea> NyroLiveArea::create()
{
    const Factory &factory = installedFactory();
    return factory ? factory() : nullptr;
}
