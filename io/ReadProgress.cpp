/*
 * Publishes a read's stage and byte counts through relaxed atomics, each consistent only by
 * itself, and answers every report with whether to go on.
 */
#include "io/ReadProgress.h"

namespace {

// Built on first use, so no static initialization order between files matters.
std::function<void(const ReadProgress&)>& reportHook()
{
    static std::function<void(const ReadProgress&)> hook;
    return hook;
}

} // namespace

void ReadProgress::setReportHook(std::function<void(const ReadProgress&)> hook)
{
    reportHook() = std::move(hook);
}

bool ReadProgress::start(Stage stage, std::size_t total) noexcept
{
    m_stage.store(stage, std::memory_order_relaxed);
    m_total.store(total, std::memory_order_relaxed);
    return report(0);
}

bool ReadProgress::report(std::size_t done) noexcept
{
    m_done.store(done, std::memory_order_relaxed);
    if (const std::function<void(const ReadProgress&)>& hook = reportHook())
        hook(*this);
    return !cancelled();
}
