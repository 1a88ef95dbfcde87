/*
 * Routes standard output through a 64 KiB put area that goes to file descriptor 1 only when it
 * fills or on flush. The error number of the first failed write is kept. FinishOutput flushes the
 * stream and turns that error into an exit status and a message.
 */
#include "cli/StandardOutput.h"

#include "cli/Cli.h"
#include "runtime/IoError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace trackmint {

StandardOutput::StandardOutput()
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    return Drain() ? 0 : -1;
}

bool StandardOutput::Drain()
{
    const char* data = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && m_error == 0) {
#ifdef _WIN32
        // _write takes an unsigned count, so each call sends at most 1 << 30 bytes and the loop
        // sends the rest.
        const int done = _write(1, data, static_cast<unsigned>(std::min<size_t>(left, 1 << 30)));
#else
        const ssize_t done = ::write(STDOUT_FILENO, data, left);
#endif
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that returns 0 sets no errno, so it is recorded as EIO; once m_error is set,
            // the loop sends nothing more.
            m_error = done < 0 ? errno : EIO;
            break;
        }
        data += done;
        left -= static_cast<size_t>(done);
    }
    // The put area is reset even after a failure, so later output is taken into the buffer and
    // dropped.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

int FinishOutput(std::ostream& out, const StandardOutput& output, std::ostream& err, int status)
{
    out.flush();
    const int error = output.Error();
    if (error == 0)
        return status;
    if (error == EPIPE)
        return ExitBrokenPipe;
    std::string_view text = std::strerror(error);
    if (error == ENOSPC)
        text = IoText::DiskFull;
    err << "trackmint-cli: standard output: " << text << '\n';
    return ExitPackError;
}

} // namespace trackmint
