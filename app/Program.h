#pragma once

class QString;
class QtKelm;

// The whole program behind main(): reads the command line, then answers it (help, version, a
// mistake), writes a picture without a window, or opens the main window, with the named file
// loaded as "Load Data" would load it. Returns the process's exit status.
int runProgram(int argc, char** argv);

// Loads the FILE argument into the window as "Load Data" would, with the same warnings.
void loadFromCommandLine(QtKelm& window, const QString& file);
