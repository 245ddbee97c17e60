/*
 * Files the component in the ComponentCache on creation and takes it out on teardown, under the
 * same type and id.
 */
#include "toolkit/memory/mono_identifiable.h"

#include "toolkit/memory/component_cache.h"

namespace Orvo::CommonToolkit::MemoryManagement {

void MonoIdentifiable::OnCreate() {
    // Must precede ShouldCache, which can build and cache the id from the owner.
    id.AssociatedComponent = this;
    if (ShouldCache()) ComponentCache::CacheComponent(CacheType(), *this, Id());
}

void MonoIdentifiable::OnTeardown() {
    if (ShouldCache()) ComponentCache::RemoveComponentFromCache(CacheType(), Id(), this);
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
