#pragma once

// A file read that does not freeze the window. The read runs on a thread of its own while the
// window's event loop goes on (it repaints, its timers run); a read that lasts longer than
// progressDelayMs gets a progress dialog with the bytes read and Cancel. The window takes no
// input meanwhile: until the dialog shows, input waits for the load to end, and the dialog
// then holds it off as a window-modal dialog. To its caller a load stays one call that returns
// when the read is over. A load without a window to show (a picture made from the command
// line) reads on the calling thread and shows nothing.

#include <QPointer>
#include <QString>
#include <functional>

#include "io/ReadProgress.h"
#include "io/TableReadResult.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

class LoadRunner
{
public:
    // How long a read runs before its progress shows.
    static constexpr int progressDelayMs = 500;

    // Has the whole process allocate from one heap (glibc's main arena). A table read on the
    // reading thread and freed later on the window's thread would otherwise live in an arena
    // of the reading thread's own, whose pages are given back to the system and faulted in
    // anew at every load: a tenth of a second on a million rows (bench_window --heaps shows
    // it). To be called first in main(), before any thread starts.
    static void useOneHeap() noexcept;

    // A load into window of the file named fileName (its name is shown in the dialog); with
    // shown false the read runs on the calling thread, without dialog and without events.
    LoadRunner(QWidget* window, const QString& fileName, bool shown = true);
    // Closes the dialog, if it is shown.
    ~LoadRunner();
    LoadRunner(const LoadRunner&) = delete;
    LoadRunner& operator=(const LoadRunner&) = delete;

    // Runs read(progress) on its own thread (on this one when the load is not shown, no thread
    // can be started, or no event loop can run) and returns its result once it has ended: Cancelled when the
    // user cancelled, whatever the read came to.
    TableReadResult run(const std::function<TableReadResult(ReadProgress&)>& read);

    // The read is over and the table goes into the window, on this thread and without events:
    // a dialog already shown says "Building the plot", without Cancel (once the window has
    // dropped its earlier table there is nothing to go back to).
    void buildingPlot();

    // Closes the dialog, before a warning shows.
    void finish();

private:
    void showDialog();
    void updateDialog();

    QWidget* m_window;
    QString m_name;
    bool m_shown;
    ReadProgress m_progress;
    QPointer<QProgressDialog> m_dialog;
    QPointer<QProgressBar> m_bar;
};
