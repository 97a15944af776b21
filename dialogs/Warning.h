#pragma once

// The warning box of the whole program: German text, title "QtKelm", one OK button, modal,
// preceded by its diagnostic trace line.

#include <QString>

class QWidget;

namespace kestrov {

// Title of every warning box.
inline QString messageTitle()
{
    return QStringLiteral("QtKelm");
}

// Writes traceLine as a diagnostic line, then shows the warning box with text over parent.
void showWarning(QWidget* parent, const QString& traceLine, const QString& text);
// The same box with a question: "Yes" and "No" in place of OK. Returns whether "Yes" was chosen.
bool askWarning(QWidget* parent, const QString& traceLine, const QString& text);

} // namespace kestrov
