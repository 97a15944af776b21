#pragma once

// What a long read tells the window while it runs on a thread of its own, and how the window
// stops it. A reader reports the bytes it has consumed when a stage begins and then every
// reportInterval bytes, never per row, and at each report learns whether to go on. The reader
// and the window may use one object from their two threads at once.

#include <atomic>
#include <cstddef>
#include <functional>

class ReadProgress
{
public:
    enum class Stage
    {
        File, // the file's bytes into memory
        Decompression, // a compressed file's bytes decompressed
        Table, // the bytes read into the table
    };

    // Bytes between two reports: often enough for a smooth progress bar, rarely enough to cost
    // nothing against reading them.
    static constexpr std::size_t reportInterval = std::size_t(4) << 20;

    // Reader side. A stage of `total` bytes begins: false when the read is to stop.
    bool start(Stage stage, std::size_t total) noexcept;
    // `done` bytes of the stage are through: false when the read is to stop.
    bool report(std::size_t done) noexcept;

    // Window side.
    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }
    Stage stage() const noexcept { return m_stage.load(std::memory_order_relaxed); }
    std::size_t done() const noexcept { return m_done.load(std::memory_order_relaxed); }
    std::size_t total() const noexcept { return m_total.load(std::memory_order_relaxed); }

    // Tests: called on the reading thread at every report with the progress reported, before it
    // is answered, so that a test can hold a read at a known point. Set it while no read runs.
    static void setReportHook(std::function<void(const ReadProgress&)> hook);

private:
    std::atomic<Stage> m_stage { Stage::File };
    std::atomic<std::size_t> m_done { 0 };
    std::atomic<std::size_t> m_total { 0 };
    std::atomic<bool> m_cancelled { false };
};
