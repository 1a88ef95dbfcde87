#pragma once

namespace trackmint {

#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

// The one owner of a system handle (a file descriptor, or a Windows HANDLE):
// closes it quietly in its destructor; a move leaves the source empty. Whoever
// must hear of a failed close takes the handle out with Release() first.
class UniqueHandle
{
public:
    UniqueHandle() noexcept;
    explicit UniqueHandle(NativeHandle handle) noexcept : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool IsValid() const noexcept;
    NativeHandle Get() const noexcept { return m_handle; }
    // Gives up the handle without closing it and leaves this one empty.
    NativeHandle Release() noexcept;
    // Closes the handle held, if any, and leaves this one empty.
    void Reset() noexcept;

private:
    NativeHandle m_handle;
};

} // namespace trackmint
