// Files dropped on the main window: a local file loads as if chosen in the open dialog, on
// the plots as anywhere else; anything else is refused before it is dropped.

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;

namespace {

using testhelpers::dataFile;

std::unique_ptr<QMimeData> urls(const QList<QUrl>& list)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(list);
    return mime;
}

// A shown window, as a drag from another program meets it.
struct Window
{
    QtKelm w;
    Window()
    {
        w.resize(958, 616);
        w.show();
    }
    QWindow* handle() { return w.windowHandle(); }
    // The window-relative position of a point in one of its widgets.
    QPoint at(QWidget* widget, QPoint pos) { return widget->mapTo(&w, pos); }
    QPoint centreOf(QWidget* widget) { return at(widget, widget->rect().center()); }
};

// Sends a drag entering at pos to the window system's window, which hands it to the widget
// there that takes drops. Returns whether the drag is accepted, and the action it was given.
bool enter(
    Window& win, QPoint pos, const QMimeData* mime, Qt::DropActions actions, Qt::DropAction* action = nullptr)
{
    QDragEnterEvent e(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.handle(), &e);
    if (action)
        *action = e.dropAction();
    return e.isAccepted();
}

void leave(Window& win)
{
    QDragLeaveEvent e;
    QCoreApplication::sendEvent(win.handle(), &e);
}

bool drop(
    Window& win, QPoint pos, const QMimeData* mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.handle(), &move);
    QDropEvent e(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.handle(), &e);
    return e.isAccepted();
}

} // namespace

class TestDrop : public QObject
{
    Q_OBJECT

private slots:
    void dropAnywhereLoads_data();
    void dropAnywhereLoads();
    void severalFilesLoadTheFirst();
    void refused_data();
    void refused();
    void takenAsCopyNeverAsMove_data();
    void takenAsCopyNeverAsMove();
    void unreadableDropWarnsAsTheDialog();
};

void TestDrop::dropAnywhereLoads_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("main plot") << "drawBox";
    QTest::newRow("overview plot") << "rotBox";
    QTest::newRow("column assignment") << "groupBox";
    // Edits take text drops of their own; a file manager's drag carries the name as text too.
    QTest::newRow("filter edit") << "minEdit";
    QTest::newRow("marks spin box") << "xScaleSpinBox";
}

void TestDrop::dropAnywhereLoads()
{
    QFETCH(QString, where);
    Window win;
    auto* target = win.w.findChild<QWidget*>(where);
    QVERIFY(target);
    const QPoint pos = win.centreOf(target);
    const auto mime = urls({ QUrl::fromLocalFile(dataFile("cli_table.txt")) });
    mime->setText(dataFile("cli_table.txt"));

    QVERIFY(enter(win, pos, mime.get(), Qt::CopyAction | Qt::MoveAction));
    QVERIFY(drop(win, pos, mime.get()));
    QTRY_VERIFY(win.w.dataLoaded());
    QCOMPARE(win.w.table().columnCount(), 5);
    QCOMPARE(win.w.table().labels().front(), std::string("air temp"));
    QCOMPARE(win.w.windowTitle(), "Kestrov Plotter - " + QFileInfo(dataFile("cli_table.txt")).absolutePath());
    // The next open dialog starts there too.
    QCOMPARE(win.w.dataDir(), QFileInfo(dataFile("cli_table.txt")).absolutePath());
    QVERIFY(!win.w.minEdit->text().contains("cli_table"));
}

void TestDrop::severalFilesLoadTheFirst()
{
    Window win;
    const QPoint pos = win.centreOf(win.w.drawWidget());
    const auto mime = urls(
        { QUrl::fromLocalFile(dataFile("atoms_mixed.pdb")), QUrl::fromLocalFile(dataFile("cli_table.txt")) });
    QVERIFY(enter(win, pos, mime.get(), Qt::CopyAction));
    QVERIFY(drop(win, pos, mime.get(), Qt::CopyAction));
    QTRY_VERIFY(win.w.dataLoaded());
    // The PDB reader's five columns, not the table's labels.
    QVERIFY(win.w.table().labels().front() != std::string("air temp"));
    QTest::qWait(50);
    QVERIFY(win.w.table().labels().front() != std::string("air temp"));
}

void TestDrop::refused_data()
{
    QTest::addColumn<QList<QUrl>>("list");
    QTest::addColumn<QString>("text"); // dragged text instead of URLs when not empty

    QTest::newRow("web address") << QList<QUrl> { QUrl("https://example.org/table.tsv") } << QString();
    QTest::newRow("web address first") << QList<QUrl> { QUrl("https://example.org/table.tsv"),
        QUrl::fromLocalFile(dataFile("cli_table.txt")) }
                                       << QString();
    QTest::newRow("folder") << QList<QUrl> { QUrl::fromLocalFile(KESTROV_TEST_DATA_DIR) } << QString();
    QTest::newRow("plain text") << QList<QUrl> {} << dataFile("cli_table.txt");
    QTest::newRow("no urls") << QList<QUrl> {} << QString();
}

void TestDrop::refused()
{
    QFETCH(QList<QUrl>, list);
    QFETCH(QString, text);
    Window win;
    QMimeData mime;
    if (!list.isEmpty())
        mime.setUrls(list);
    if (!text.isEmpty())
        mime.setText(text);
    const QPoint pos = win.centreOf(win.w.drawWidget());

    // The pointer shows that it cannot be dropped here.
    QVERIFY(!enter(win, pos, &mime, Qt::CopyAction | Qt::MoveAction));
    leave(win);
    // Dropped all the same, it does nothing.
    QVERIFY(!enter(win, win.centreOf(win.w.rotBox), &mime, Qt::CopyAction));
    QVERIFY(!drop(win, pos, &mime, Qt::CopyAction));
    QTest::qWait(50);
    QVERIFY(!win.w.dataLoaded());
    QCOMPARE(win.w.windowTitle(), QString("Kestrov Plotter"));
}

void TestDrop::takenAsCopyNeverAsMove_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("taken");
    QTest::newRow("copy or move") << int(Qt::CopyAction | Qt::MoveAction) << true << int(Qt::CopyAction);
    QTest::newRow("link or move") << int(Qt::LinkAction | Qt::MoveAction) << true << int(Qt::LinkAction);
    QTest::newRow("move only") << int(Qt::MoveAction) << false << int(Qt::IgnoreAction);
}

void TestDrop::takenAsCopyNeverAsMove()
{
    QFETCH(int, offered);
    QFETCH(bool, accepted);
    QFETCH(int, taken);
    Window win;
    const auto mime = urls({ QUrl::fromLocalFile(dataFile("cli_table.txt")) });
    Qt::DropAction action = Qt::IgnoreAction;
    QCOMPARE(enter(win, win.centreOf(win.w.drawWidget()), mime.get(), Qt::DropActions(offered), &action),
        accepted);
    if (accepted)
        QCOMPARE(int(action), taken);
    leave(win);
}

void TestDrop::unreadableDropWarnsAsTheDialog()
{
    Window win;
    win.w.loadFile(dataFile("cli_table.txt"));
    QVERIFY(win.w.dataLoaded());
    const QPoint pos = win.centreOf(win.w.drawWidget());
    const auto mime = urls({ QUrl::fromLocalFile(dataFile("one_field_more.csv")) });
    QVERIFY(enter(win, pos, mime.get(), Qt::CopyAction));
    MessageBoxRecord box;
    testhelpers::recordNextMessageBox(&box);
    QVERIFY(drop(win, pos, mime.get(), Qt::CopyAction));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QString("QtKelm"));
    QCOMPARE(box.text, QString("Variierende Anzahl von Spalten\nin Zeile 3!"));
    QTRY_COMPARE(win.w.windowTitle(), QString("Kestrov Plotter"));
    QVERIFY(!win.w.dataLoaded());
}

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
