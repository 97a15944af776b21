#pragma once

// Diagnostic trace lines. They are no part of any interface; some are written once per
// row, so they are off by default and cost one branch then. Enable them with
//   QT_LOGGING_RULES="kestrov.trace.debug=true"
// and they are printed to standard output, one line per KTRACE statement.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcKestrovTrace)

class TraceLine
{
public:
    TraceLine();
    ~TraceLine();
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    template<class T> TraceLine& operator<<(const T& value)
    {
        m_stream << value;
        return *this;
    }
    TraceLine& operator<<(const std::string& text)
    {
        m_stream << QString::fromLatin1(text.data(), qsizetype(text.size()));
        return *this;
    }

    // Tests: while a list is set, finished lines are appended to it instead of stdout.
    static void setCapture(QStringList* lines);

private:
    QString m_text;
    QTextStream m_stream;
};

#define KTRACE                                                                                               \
    if (!lcKestrovTrace().isDebugEnabled()) {                                                                \
    } else                                                                                                   \
        TraceLine()
