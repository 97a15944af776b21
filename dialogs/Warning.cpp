#include "dialogs/Warning.h"

#include <QMessageBox>

#include "io/Trace.h"

namespace kestrov {

void showWarning(QWidget* parent, const QString& traceLine, const QString& text)
{
    KTRACE << traceLine;
    QMessageBox::warning(parent, messageTitle(), text, QMessageBox::Ok);
}

} // namespace kestrov
