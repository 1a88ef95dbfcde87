#include "runtime/ByteFile.h"

#include "runtime/IoError.h"
#include "runtime/Platform.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace trackmint {

namespace {
constexpr size_t InputBufferSize = 64 * 1024;
constexpr size_t OutputBufferSize = 64 * 1024;
constexpr size_t CopyBufferSize = 1024 * 1024;

// A buffer that cannot be had is an error of the file it is for, so that
// the message names the pack or the work file whose reading ran out.
std::unique_ptr<std::byte[]> NewBuffer(size_t size, const std::string& path)
{
    try {
        return std::make_unique<std::byte[]>(size);
    } catch (const std::bad_alloc&) {
        throw IoError(IoCode::OutOfMemory, path);
    }
}
} // namespace

// InputFile

InputFile::InputFile(std::string path)
    : m_path(std::move(path)), m_handle(sys::OpenForRead(m_path)),
      m_buffer(NewBuffer(InputBufferSize, m_path))
{
}

InputFile::InputFile(UniqueHandle handle, std::string path)
    : m_path(std::move(path)), m_handle(std::move(handle)),
      m_buffer(NewBuffer(InputBufferSize, m_path))
{
}

bool InputFile::Fill()
{
    // Forget the old bytes first, so a failed read leaves none to be read again.
    m_begin = m_end = 0;
    m_end = sys::Read(m_handle.Get(), m_path, m_buffer.get(), InputBufferSize);
    return m_end > 0;
}

uint8_t InputFile::ReadByte()
{
    if (m_begin == m_end && !Fill())
        throw IoError(IoCode::ReadBeyondEnd, m_path);
    ++m_position;
    return static_cast<uint8_t>(m_buffer[m_begin++]);
}

size_t InputFile::ReadSome(std::byte* data, size_t size)
{
    if (size == 0)
        return 0;
    if (m_begin == m_end) {
        // Large reads bypass the buffer rather than pass through it.
        if (size >= InputBufferSize) {
            // The buffered bytes no longer lie just before the position.
            m_begin = m_end = 0;
            const size_t done = sys::Read(m_handle.Get(), m_path, data, size);
            m_position += static_cast<int64_t>(done);
            return done;
        }
        if (!Fill())
            return 0;
    }
    const size_t done = std::min(size, m_end - m_begin);
    std::memcpy(data, m_buffer.get() + m_begin, done);
    m_begin += done;
    m_position += static_cast<int64_t>(done);
    return done;
}

void InputFile::Read(std::byte* data, size_t size)
{
    while (size > 0) {
        const size_t done = ReadSome(data, size);
        if (done == 0)
            throw IoError(IoCode::ReadBeyondEnd, m_path);
        data += done;
        size -= done;
    }
}

void InputFile::Seek(int64_t position)
{
    if (position < 0)
        throw IoError(IoCode::ReadBeyondEnd, m_path);
    // A move inside the buffered bytes needs no system call.
    const int64_t bufferStart = m_position - static_cast<int64_t>(m_begin);
    if (position >= bufferStart && position <= bufferStart + static_cast<int64_t>(m_end)) {
        m_begin = static_cast<size_t>(position - bufferStart);
        m_position = position;
        return;
    }
    sys::SeekTo(m_handle.Get(), m_path, position);
    m_begin = m_end = 0;
    m_position = position;
}

int64_t InputFile::Size() const
{
    return sys::SizeOf(m_handle.Get(), m_path);
}

FileStamp InputFile::Stamp() const
{
    return sys::StampOf(m_handle.Get(), m_path);
}

void InputFile::Close()
{
    if (IsOpen())
        sys::Close(m_handle.Release(), m_path);
}

// OutputFile

OutputFile::OutputFile(std::string path, Mode mode)
    : m_path(std::move(path)), m_handle(sys::CreateForWrite(m_path, mode != Mode::CreateOrTruncate,
                                                            mode == Mode::CreateNewPrivate)),
      m_buffer(NewBuffer(OutputBufferSize, m_path))
{
}

OutputFile::OutputFile(UniqueHandle handle, std::string path)
    : m_path(std::move(path)), m_handle(std::move(handle)),
      m_buffer(NewBuffer(OutputBufferSize, m_path))
{
}

void OutputFile::WriteByte(uint8_t value)
{
    if (m_used == OutputBufferSize)
        Flush();
    m_buffer[m_used++] = static_cast<std::byte>(value);
    ++m_position;
}

void OutputFile::Write(const std::byte* data, size_t size)
{
    if (m_used + size <= OutputBufferSize) {
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    } else {
        Flush();
        if (size < OutputBufferSize) {
            std::memcpy(m_buffer.get(), data, size);
            m_used = size;
        } else {
            sys::WriteAll(m_handle.Get(), m_path, data, size);
        }
    }
    m_position += static_cast<int64_t>(size);
}

void OutputFile::Flush()
{
    if (m_used == 0)
        return;
    // Forget the bytes first: after a failure they must not be written twice.
    const size_t used = std::exchange(m_used, 0);
    sys::WriteAll(m_handle.Get(), m_path, m_buffer.get(), used);
}

void OutputFile::Sync()
{
    Flush();
    sys::Sync(m_handle.Get(), m_path);
}

void OutputFile::StartWriteback()
{
    // The buffered bytes have not reached the system yet.
    const int64_t handedOver = m_position - static_cast<int64_t>(m_used);
    if (handedOver - m_writtenBack < WritebackStep)
        return;
    try {
        sys::StartWriteback(m_handle.Get(), m_path, m_writtenBack, handedOver - m_writtenBack);
    } catch (const IoError&) {
    }
    m_writtenBack = handedOver;
}

void OutputFile::Close()
{
    if (!IsOpen())
        return;
    try {
        Flush();
    } catch (...) {
        m_handle.Reset();
        throw;
    }
    sys::Close(m_handle.Release(), m_path);
}

OutputFile StandardOutputFile(std::string path)
{
    UniqueHandle handle = sys::DuplicateStandardOutput(path);
    return OutputFile(std::move(handle), std::move(path));
}

// CopyRange

void CopyRange(InputFile& from, int64_t begin, int64_t length, OutputFile& to,
               const std::function<void()>& betweenPieces)
{
    if (begin < 0 || length < 0)
        throw IoError(IoCode::ReadBeyondEnd, from.Path());
    int64_t copied = 0;
    const auto nextPiece = [&] {
        if (copied > 0 && betweenPieces)
            betweenPieces();
        return std::min<int64_t>(static_cast<int64_t>(CopyBufferSize), length - copied);
    };
#ifdef __linux__
    to.Flush();
    while (copied < length) {
        const int64_t piece = nextPiece();
        const int64_t done = sys::CopyFileRange(from.Handle(), begin + copied, to.Handle(), piece,
                                                from.Path(), to.Path());
        if (done <= 0)
            break; // the end of from, or no kernel copy here: the loop below decides
        copied += done;
        to.AdvanceAfterDirectWrite(done);
    }
    // The kernel copy read at its own offsets and left from's position alone.
    if (copied == length)
        return;
#endif
    from.Seek(begin + copied);
    std::unique_ptr<std::byte[]> buffer = NewBuffer(
        static_cast<size_t>(std::min<int64_t>(CopyBufferSize, length - copied)), from.Path());
    while (copied < length) {
        const size_t want = static_cast<size_t>(nextPiece());
        const size_t done = from.ReadSome(buffer.get(), want);
        if (done == 0)
            throw IoError(IoCode::ReadBeyondEnd, from.Path());
        to.Write(buffer.get(), done);
        copied += static_cast<int64_t>(done);
    }
}

} // namespace trackmint
