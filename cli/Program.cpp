#include "cli/Program.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/HeadlessExport.h"
#include "io/AtomicFile.h"
#include "io/Trace.h"
#include "window/LoadRunner.h"
#include "window/QtKelm.h"

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void complain(const QString& text)
{
    print(stderr, QStringLiteral("kestrov: ") + text + QLatin1Char('\n'));
}

QtMessageHandler g_qtHandler = nullptr;

// A picture made from a script reports its failure in one line of its own. Qt's remarks on
// its surroundings (no runtime directory, no session bus, a font substituted) are left out;
// its errors still pass.
void keepQtErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_qtHandler(type, context, text);
}

} // namespace

QString loadFromCommandLine(QtKelm& window, const QString& file, const ViewChoices& choices)
{
    // The open dialog hands over absolute names; the title and the next dialog's start
    // directory come from the name's directory.
    const QString path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    if (!choices.viewFile.isEmpty())
        window.openViewFile(QFileInfo(choices.viewFile).absoluteFilePath(), path);
    else
        window.loadFile(path);
    KTRACE << "loaded from the command line: " << window.windowTitle();
    if (!window.dataLoaded())
        return QString(); // the load has said why
    const QString complaint = applyChoices(window.session(), choices, file);
    // The window starts its history with the view the command line asked for.
    window.session().restartHistory();
    return complaint;
}

QString loadFromCommandLine(QtKelm& window, const QString& file)
{
    return loadFromCommandLine(window, file, ViewChoices());
}

int runProgram(int argc, char** argv)
{
    LoadRunner::useOneHeap();
    // Under a file size limit a write past it must fail and be reported like a full disk's,
    // not end the program with a half-written temporary file left behind.
    AtomicFile::ignoreFileSizeSignal();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = CommandLine::parse(arguments);

    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        print(stdout, line.message);
        return line.status;
    case CommandLine::Action::Fail:
        complain(line.message);
        return line.status;
    case CommandLine::Action::Export: {
        // The picture needs no screen: Qt's offscreen platform draws it the same anywhere,
        // also where there is no display at all.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_qtHandler = qInstallMessageHandler(keepQtErrorsOnly);
        QApplication app(argc, argv);
        QStringList warnings;
        const QString complaint = HeadlessExport::run(line.file, line.exportOptions, &warnings);
        for (const QString& warning : warnings)
            complain(QStringLiteral("warning: ") + warning);
        if (!complaint.isEmpty()) {
            complain(complaint);
            return CommandLine::kFailureStatus;
        }
        return 0;
    }
    case CommandLine::Action::Window:
        break;
    }

    QApplication app(argc, argv);
    // The window lives until the process ends; closing it ends the event loop.
    auto* window = new QtKelm;
    // The look asked for, before any table: a load that fails leaves it in the window.
    applyChoices(window->session(), line.exportOptions, line.file);
    window->show();
    if (!line.file.isEmpty() || !line.exportOptions.viewFile.isEmpty()) {
        // Once the window is up, so that a warning about the file has the window behind it.
        const QString file = line.file;
        const ViewChoices choices = line.exportOptions;
        QTimer::singleShot(0, window, [window, file, choices] {
            const QString complaint = loadFromCommandLine(*window, file, choices);
            if (!complaint.isEmpty())
                complain(complaint); // the window stays, with the file loaded
        });
    }
    return app.exec();
}
