#pragma once

// The reports of a reader that walks the bytes [begin, end) line by line: to a ReadProgress
// (if any) when it begins and every ReadProgress::reportInterval bytes after. The read loop
// asks readOn(p) before each line, which costs the one comparison that its test of the end
// would cost; only at a report point is there more to do.

#include <cstddef>

#include "io/ReadProgress.h"

class ProgressReports
{
public:
    ProgressReports(ReadProgress* progress, ReadProgress::Stage stage, const char* begin, const char* end) noexcept
        : m_progress(progress)
        , m_begin(begin)
        , m_end(end)
        , m_next(end)
    {
        if (!progress)
            return;
        if (progress->start(stage, std::size_t(end - begin)))
            m_next = following(begin);
        else
            stop();
    }

    // Whether the read goes on at p: false at the end, and once the progress said stop.
    bool readOn(const char* p) noexcept { return p < m_next || report(p); }
    bool stopped() const noexcept { return m_stopped; }

private:
    bool report(const char* p) noexcept
    {
        if (p >= m_end || m_stopped)
            return false;
        if (!m_progress->report(std::size_t(p - m_begin))) {
            stop();
            return false;
        }
        m_next = following(p);
        return true;
    }
    const char* following(const char* p) const noexcept
    {
        return std::size_t(m_end - p) > ReadProgress::reportInterval ? p + ReadProgress::reportInterval : m_end;
    }
    void stop() noexcept
    {
        m_stopped = true;
        m_next = m_begin; // every later readOn() reports false
    }

    ReadProgress* m_progress;
    const char* m_begin;
    const char* m_end;
    const char* m_next;
    bool m_stopped = false;
};
