/*
 * Gathers one statement's text and, when the TraceLine is destroyed, sends it to the capture list
 * or stdout.
 */
#include "io/Trace.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcKestrovTrace, "kestrov.trace", QtWarningMsg)

namespace {
QStringList* g_capture = nullptr;
}

TraceLine::TraceLine()
    : m_stream(&m_text)
{ }

TraceLine::~TraceLine()
{
    m_stream.flush();
    if (g_capture) {
        g_capture->append(m_text);
        return;
    }
    const QByteArray bytes = m_text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TraceLine::setCapture(QStringList* lines)
{
    // Only the pointer is kept: reset it to null before the list dies.
    g_capture = lines;
}
