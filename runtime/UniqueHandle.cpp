/*
 * Holds one system handle and closes it through the platform layer. InvalidHandle marks the empty
 * state, and Release hands the handle over and leaves InvalidHandle behind.
 */
#include "runtime/UniqueHandle.h"

#include "runtime/Platform.h"

#include <utility>

namespace trackmint {

UniqueHandle::UniqueHandle() noexcept : m_handle(sys::InvalidHandle) {}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept
{
    // On a self-move, Reset would close the handle and Release would then give back an empty one.
    if (this != &other) {
        Reset();
        m_handle = other.Release();
    }
    return *this;
}

bool UniqueHandle::IsValid() const noexcept
{
    return m_handle != sys::InvalidHandle;
}

NativeHandle UniqueHandle::Release() noexcept
{
    return std::exchange(m_handle, sys::InvalidHandle);
}

void UniqueHandle::Reset() noexcept
{
    if (IsValid())
        sys::CloseQuietly(Release());
}

} // namespace trackmint
