#pragma once

class QString;
class QtKelm;

// The whole program behind main(): reads the command line, then answers it (help, version, a
// mistake), writes a picture without a window, or opens the main window, with the named file
// loaded as "Load Data" would load it. Returns the process's exit status.
int runProgram(int argc, char** argv);

struct ViewChoices;

// Loads the FILE argument into the window as "Load Data" would (or opens the saved view of
// choices.viewFile over it, or over the view's own data file), with the same warnings, then sets
// the choices of the options (columns, filters, turn, zoom) in the window's session; the history
// starts there. Returns the complaint about a choice that cannot be made (an unknown column), or
// an empty string.
QString loadFromCommandLine(QtKelm& window, const QString& file, const ViewChoices& choices);
QString loadFromCommandLine(QtKelm& window, const QString& file);
