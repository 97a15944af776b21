#pragma once

// What the program's command line asks for: the window (with a file to load, or empty), a
// picture written without a window, the help or the version, or nothing because the line is
// wrong. Parsing needs no application object, so that --help, --version and every mistake are
// answered without a display.

#include <QString>
#include <QStringList>

#include "cli/ExportOptions.h"

class CommandLine
{
public:
    enum class Action
    {
        Window,
        Export,
        Help,
        Version,
        Fail
    };

    // Exit status of a line that cannot be understood (unknown option, missing value, a file
    // too many) and of a failed job (a bad option value, a file that does not load, a picture
    // that cannot be written).
    static constexpr int kUsageStatus = 2;
    static constexpr int kFailureStatus = 1;

    // arguments[0] is the program. Options of Qt's own (-platform, -style, ...) are passed over:
    // the application object reads them later.
    static CommandLine parse(const QStringList& arguments);

    Action action = Action::Window;
    // The FILE argument as given; empty when there is none.
    QString file;
    ExportOptions exportOptions;
    // Help and version: the text for standard output. Fail: the complaint for standard error,
    // one line without the program's name.
    QString message;
    // The process's exit status for Help, Version and Fail.
    int status = 0;
};
