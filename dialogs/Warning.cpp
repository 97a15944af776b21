/*
 * Traces first, then blocks in a modal message box until the user answers.
 */
#include "dialogs/Warning.h"

#include <QMessageBox>

#include "io/Trace.h"

namespace kestrov {

void showWarning(QWidget* parent, const QString& traceLine, const QString& text)
{
    KTRACE << traceLine;
    QMessageBox::warning(parent, messageTitle(), text, QMessageBox::Ok);
}

bool askWarning(QWidget* parent, const QString& traceLine, const QString& text)
{
    KTRACE << traceLine;
    // Enter picks the default, Yes; Escape or closing the box counts as No, giving false.
    return QMessageBox::warning(
               parent, messageTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

} // namespace kestrov
