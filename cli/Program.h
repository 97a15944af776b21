#pragma once

class QString;
class QtKelm;

// The whole program behind main(): reads the command line, then answers it (help, version, a
// mistake), writes a picture without a window, or opens the main window, with the named file
// loaded as "Load Data" would load it. Returns the process's exit status.
int runProgram(int argc, char** argv);

struct ViewChoices;

// Loads the FILE argument into the window as "Load Data" would, with the same warnings, then
// makes the choices of the options (columns, filters, turn) as a user would. Returns the
// complaint about a choice that cannot be made (an unknown column), or an empty string.
QString loadFromCommandLine(QtKelm& window, const QString& file, const ViewChoices& choices);
QString loadFromCommandLine(QtKelm& window, const QString& file);
