// Drag and drop: a local file dropped anywhere on the window, the plots included, loads as
// if it had been chosen in the open dialog.

#include "window/QtKelm.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "plot/DrawWidget.h"

namespace {

// The file a drag carries: the first of its URLs, when that names a local file that is not a
// folder. Anything else gives an empty name, and the drag is refused.
QString draggedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    const QString name = urls.first().toLocalFile();
    if (name.isEmpty() || QFileInfo(name).isDir())
        return QString();
    return name;
}

// Takes the drag as a copy (or else a link), never as a move, which would let its source
// delete the file once it is dropped. Returns false when the source offers neither.
bool acceptAsCopy(QDropEvent* event)
{
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

void QtKelm::acceptFileDrops()
{
    setAcceptDrops(true);
    // Text edits take drops of their own and would swallow a file's name (the spin boxes'
    // edits and those of the plot's value box among them). A drop on them comes to the window.
    QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    for (QLineEdit* edit : { m_drawWidget->rowEdit(), m_drawWidget->xEdit(), m_drawWidget->yEdit(),
             m_drawWidget->zEdit(), m_drawWidget->cEdit(), m_drawWidget->sEdit() })
        if (edit)
            edits.append(edit);
    for (QLineEdit* edit : edits)
        edit->setAcceptDrops(false);
}

void QtKelm::dragEnterEvent(QDragEnterEvent* event)
{
    // A refused drag shows the "no drop" pointer; so does every drag while a file loads.
    if (m_fileLoading || draggedFile(event->mimeData()).isEmpty() || !acceptAsCopy(event))
        event->ignore();
}

void QtKelm::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_fileLoading || draggedFile(event->mimeData()).isEmpty() || !acceptAsCopy(event))
        event->ignore();
}

void QtKelm::dropEvent(QDropEvent* event)
{
    const QString fileName = draggedFile(event->mimeData());
    if (m_fileLoading || fileName.isEmpty() || !acceptAsCopy(event)) {
        event->ignore();
        return;
    }
    // Loaded once the drop is answered: the drag's source waits for the answer, and a load
    // may stop at a warning box.
    QTimer::singleShot(0, this, [this, fileName] { loadFile(fileName); });
}
