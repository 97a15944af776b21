#include "window/LoadRunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <system_error>
#include <thread>

namespace {

// The bar counts thousandths of a stage.
constexpr int kBarSteps = 1000;
// How often a shown dialog takes the progress anew.
constexpr int kUpdateMs = 100;
constexpr double kMegabyte = 1e6;

QString megabytes(std::size_t bytes)
{
    return QString::number(double(bytes) / kMegabyte, 'f', 1);
}

} // namespace

void LoadRunner::useOneHeap() noexcept
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

LoadRunner::LoadRunner(QWidget* window, const QString& fileName, bool shown)
    : m_window(window)
    , m_name(QFileInfo(fileName).fileName())
    , m_shown(shown)
{ }

LoadRunner::~LoadRunner()
{
    finish();
}

TableReadResult LoadRunner::run(const std::function<TableReadResult(ReadProgress&)>& read)
{
    // The reader's functions never throw; should the call around them, it is out of memory.
    const auto readHere = [&]() noexcept {
        try {
            return read(m_progress);
        } catch (...) {
            TableReadResult failed;
            failed.error = TableReadError::TooLarge;
            return failed;
        }
    };
    const QCoreApplication* app = QCoreApplication::instance();
    if (!m_shown || !app || QThread::currentThread() != app->thread())
        return readHere(); // nothing to show, or no event loop to keep going

    TableReadResult result;
    std::atomic<bool> finished { false };
    QEventLoop loop;
    std::thread reader;
    try {
        reader = std::thread([&]() noexcept {
            result = readHere();
            finished.store(true, std::memory_order_release);
            // Wakes the loop below, whichever of its runs is on.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return readHere();
    }

    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(progressDelayMs);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [this]() { updateDialog(); });

    while (!finished.load(std::memory_order_acquire)) {
        if (!m_dialog && !delay.isActive() && !m_progress.cancelled()) {
            showDialog();
            QObject::connect(m_dialog, &QProgressDialog::canceled, &loop, [this, &loop]() {
                m_progress.cancel();
                loop.quit(); // the rest of the read runs without input
            });
            ticker.start(kUpdateMs);
        }
        // Input waits for the load to end, except while the dialog (which keeps it from the
        // window) is up to take Cancel.
        const bool dialogUp = m_dialog && m_dialog->isVisible() && !m_progress.cancelled();
        loop.exec(dialogUp ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    reader.join();
    ticker.stop();

    if (m_progress.cancelled()) {
        result = TableReadResult();
        result.error = TableReadError::Cancelled;
    }
    return result;
}

void LoadRunner::showDialog()
{
    auto* dialog = new QProgressDialog(m_window);
    dialog->setObjectName(QStringLiteral("loadProgress"));
    dialog->setWindowTitle(QStringLiteral("Load Data"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // A bar of our own: the dialog's setValue() would run the event loop with input.
    m_bar = new QProgressBar(dialog);
    dialog->setBar(m_bar);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    m_dialog = dialog;
    updateDialog();
    dialog->show();
}

void LoadRunner::updateDialog()
{
    if (!m_dialog || !m_bar || m_progress.cancelled())
        return;
    const std::size_t total = m_progress.total();
    const std::size_t done = std::min(m_progress.done(), total);
    QString text;
    switch (m_progress.stage()) {
    case ReadProgress::Stage::File:
        text = QStringLiteral("Reading %1: %2 of %3 MB").arg(m_name, megabytes(done), megabytes(total));
        break;
    case ReadProgress::Stage::Decompression: // counted in compressed bytes
        text = QStringLiteral("Decompressing %1: %2 of %3 MB").arg(m_name, megabytes(done), megabytes(total));
        break;
    case ReadProgress::Stage::Table:
        // A plain table is parsed as it is read: this is its only stage.
        text = QStringLiteral("Reading the table of %1: %2 of %3 MB")
                   .arg(m_name, megabytes(done), megabytes(total));
        break;
    }
    m_dialog->setLabelText(text);
    if (total > 0) {
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(int(double(done) / double(total) * kBarSteps));
    } else {
        m_bar->setRange(0, 0);
    }
}

void LoadRunner::buildingPlot()
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    m_dialog->setCancelButton(nullptr);
    m_dialog->setLabelText(QStringLiteral("Building the plot"));
    if (m_bar)
        m_bar->setRange(0, 0);
    // Shown now, while the window still holds its whole earlier table for whatever the events
    // do; building the plot then keeps this thread busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LoadRunner::finish()
{
    delete m_dialog; // also its bar
}
