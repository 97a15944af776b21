// The six column choosers over one list of the table's labels: a wide table's labels in
// every chooser, a column found by typing part of its label and chosen from the
// completions as from the list, the filter's "*" mark in its own chooser only, and
// typed text that names no column.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

// Wide enough that the choosers must not hold an item per label, small enough for the
// sanitizer build.
constexpr int kWideColumns = 100000;
const char* const kDimensionChoosers[] = { "xComboBox", "yComboBox", "zComboBox", "cComboBox", "sComboBox" };

QString wideLabel(int column)
{
    return QStringLiteral("col%1").arg(column, 6, 10, QLatin1Char('0'));
}

// A labelled table of kWideColumns columns "col000000", "col000001", ...; column c holds
// the values c and c + 0.5, so the filter's bounds tell the column.
QByteArray wideTable()
{
    QByteArray labels;
    QByteArray row1("r1");
    QByteArray row2("r2");
    for (int c = 0; c < kWideColumns; ++c) {
        labels += wideLabel(c).toLatin1() + ' ';
        row1 += ' ' + QByteArray::number(c);
        row2 += ' ' + QByteArray::number(c + 0.5);
    }
    labels.chop(1);
    return labels + '\n' + row1 + '\n' + row2 + '\n';
}

QComboBox* chooser(QtKelm& w, const char* name)
{
    return w.findChild<QComboBox*>(name);
}

// Types text into the chooser's edit, as a user who first selects what it shows.
void typeInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

class TestChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wideTableLabelsInEveryChooser();
    void findColumnByTyping_data();
    void findColumnByTyping();
    void typedTextThatNamesNoColumnChoosesNothing();
    void widthDoesNotFollowTheLabels();
    void markShowsInTheFilterChooserOnly();

private:
    QTemporaryDir m_dir;
    QString m_wideFile;
};

void TestChoosers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_wideFile = m_dir.filePath(QStringLiteral("wide.txt"));
    QVERIFY(testhelpers::writeFile(m_wideFile, wideTable()));
}

void TestChoosers::wideTableLabelsInEveryChooser()
{
    QtKelm w;
    w.loadFile(m_wideFile);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().columnCount(), kWideColumns);

    for (const char* name : kDimensionChoosers) {
        QComboBox* box = chooser(w, name);
        QCOMPARE(box->count(), kWideColumns + 1);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(0), QString("none"));
        for (int c = 0; c < kWideColumns; ++c) {
            if (box->itemText(c + 1) != wideLabel(c))
                QFAIL(qPrintable(
                    QStringLiteral("%1 item %2: %3").arg(name).arg(c + 1).arg(box->itemText(c + 1))));
        }
    }
    QComboBox* filter = chooser(w, "rComboBox");
    QCOMPARE(filter->count(), kWideColumns);
    QCOMPARE(filter->currentIndex(), 0);
    for (int c = 0; c < kWideColumns; ++c) {
        if (filter->itemText(c) != wideLabel(c))
            QFAIL(qPrintable(QStringLiteral("rComboBox item %1: %2").arg(c).arg(filter->itemText(c))));
    }

    // A failed load leaves "none" alone in the five and nothing in the filter's chooser.
    const QString bad = m_dir.filePath(QStringLiteral("bad.txt"));
    QVERIFY(testhelpers::writeFile(bad, "a b\n1 2\n3 4 5 6\n"));
    testhelpers::MessageBoxRecord message;
    testhelpers::recordNextMessageBox(&message);
    w.loadFile(bad);
    QVERIFY(message.seen);
    for (const char* name : kDimensionChoosers) {
        QCOMPARE(chooser(w, name)->count(), 1);
        QCOMPARE(chooser(w, name)->currentText(), QString("none"));
    }
    QCOMPARE(filter->count(), 0);
}

void TestChoosers::findColumnByTyping_data()
{
    QTest::addColumn<QString>("chooserName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("column"); // -1: "none"

    //                                      chooser        typed         mouse  column
    QTest::newRow("X, middle of a label") << "xComboBox"
                                          << "043217" << false << 43217;
    QTest::newRow("Y, any letter case") << "yComboBox"
                                        << "COL099999" << false << 99999;
    QTest::newRow("Z, clicked") << "zComboBox"
                                << "l000000" << true << 0;
    QTest::newRow("Color, clicked") << "cComboBox"
                                    << "77777" << true << 77777;
    QTest::newRow("Size, none") << "sComboBox"
                                << "non" << false << -1;
    QTest::newRow("filter") << "rComboBox"
                            << "054321" << false << 54321;
    QTest::newRow("filter, clicked") << "rComboBox"
                                     << "col099998" << true << 99998;
}

void TestChoosers::findColumnByTyping()
{
    QFETCH(QString, chooserName);
    QFETCH(QString, typed);
    QFETCH(bool, byMouse);
    QFETCH(int, column);

    QtKelm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(m_wideFile);
    QVERIFY(w.dataLoaded());
    QComboBox* box = chooser(w, qPrintable(chooserName));
    const bool dimension = chooserName != QLatin1String("rComboBox");
    const int dimensionIndex = QStringLiteral("xyzcs").indexOf(chooserName[0]);
    if (dimension) {
        // Start from another column, so that "none" is a change too.
        box->setCurrentIndex(6);
        emit box->activated(6);
        QCOMPARE(w.assignment().column(size_t(dimensionIndex)), 5);
    }
    const int expectedIndex = dimension ? column + 1 : column;
    QSignalSpy activated(box, &QComboBox::activated);

    typeInto(box, typed);
    QCompleter* completer = box->completer();
    QVERIFY(completer);
    QAbstractItemView* popup = completer->popup();
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(completer->completionCount(), 1);
    const QModelIndex first = popup->model()->index(0, 0);
    QCOMPARE(first.data().toString(), box->itemText(expectedIndex));
    if (byMouse) {
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(first).center());
    } else {
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }

    QVERIFY(!popup->isVisible());
    QCOMPARE(box->currentIndex(), expectedIndex);
    QCOMPARE(box->lineEdit()->text(), box->itemText(expectedIndex));
    // The same signal as a choice from the list, so the window reacted as it does to that.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated[0][0].toInt(), expectedIndex);
    QCOMPARE(box->count(), dimension ? kWideColumns + 1 : kWideColumns);
    if (dimension) {
        QCOMPARE(w.assignment().column(size_t(dimensionIndex)), column);
    } else {
        QCOMPARE(w.findChild<QLineEdit*>("minEdit")->text(), QString::number(column));
        QCOMPARE(w.findChild<QLineEdit*>("maxEdit")->text(), QString::number(column + 0.5));
    }
}

void TestChoosers::typedTextThatNamesNoColumnChoosesNothing()
{
    QtKelm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(m_wideFile);
    QComboBox* x = w.xComboBox;
    x->setCurrentIndex(3);
    emit x->activated(3);
    QSignalSpy activated(x, &QComboBox::activated);

    // Return on text that names no column: no new item, no choice, the chosen label back.
    typeInto(x, QStringLiteral("no such column"));
    QVERIFY(!x->completer()->popup()->isVisible());
    QTest::keyClick(x->lineEdit(), Qt::Key_Return);
    QCOMPARE(x->count(), kWideColumns + 1);
    QCOMPARE(x->currentIndex(), 3);
    QCOMPARE(x->lineEdit()->text(), wideLabel(2));
    QCOMPARE(activated.count(), 0);
    QCOMPARE(w.assignment().column(0), 2);

    // Part of a label, the completions closed, then the focus elsewhere: the same.
    typeInto(x, QStringLiteral("col0123"));
    QTRY_VERIFY(x->completer()->popup()->isVisible());
    QTest::keyClick(x->completer()->popup(), Qt::Key_Escape);
    QVERIFY(!x->completer()->popup()->isVisible());
    QCOMPARE(x->lineEdit()->text(), QString("col0123"));
    emit x->lineEdit()->editingFinished();
    QCOMPARE(x->lineEdit()->text(), wideLabel(2));
    QCOMPARE(x->currentIndex(), 3);
    QCOMPARE(activated.count(), 0);

    // A whole label and Return choose that column, as the list does.
    typeInto(x, wideLabel(500));
    QTest::keyClick(x->lineEdit(), Qt::Key_Return);
    QCOMPARE(x->currentIndex(), 501);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(w.assignment().column(0), 500);
}

void TestChoosers::widthDoesNotFollowTheLabels()
{
    // Measuring a million labels for the width took seconds: the choosers of a window
    // shown first with a table of long labels ask for the same size as those of a window
    // without a table.
    auto sizes = [](QtKelm& w) {
        QVector<QSize> list;
        for (QComboBox* box :
            { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.rComboBox })
            list << box->sizeHint() << box->minimumSizeHint();
        return list;
    };
    QtKelm empty;
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));

    QtKelm w;
    const QString longLabels = m_dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(testhelpers::writeFile(longLabels, QByteArray(300, 'w') + " b\nr1 1 2\nr2 3 4\n"));
    w.loadFile(longLabels);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.xComboBox->itemText(1), QString(300, QLatin1Char('w')));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(sizes(w), sizes(empty));
}

void TestChoosers::markShowsInTheFilterChooserOnly()
{
    QtKelm w;
    const QString file = m_dir.filePath(QStringLiteral("small.txt"));
    QVERIFY(testhelpers::writeFile(file, "A B C\nr1 1 2 3\nr2 4 5 6\nr3 7 8 9\n"));
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    w.rComboBox->setCurrentIndex(1);
    emit w.rComboBox->activated(1);
    w.minSlider->setValue(0);
    QCOMPARE(w.rComboBox->itemText(1), QString("B*"));
    QCOMPARE(w.rComboBox->lineEdit()->text(), QString("B*"));
    for (const char* name : kDimensionChoosers)
        QCOMPARE(chooser(w, name)->itemText(2), QString("B"));

    // Typing the label finds the marked column too.
    typeInto(w.rComboBox, QStringLiteral("b"));
    QTRY_VERIFY(w.rComboBox->completer()->popup()->isVisible());
    QCOMPARE(w.rComboBox->completer()->currentCompletion(), QString("B*"));
    QTest::keyClick(w.rComboBox->completer()->popup(), Qt::Key_Escape);

    // The next load lists the labels unmarked.
    w.loadFile(file);
    QCOMPARE(w.rComboBox->itemText(1), QString("B"));
    QCOMPARE(w.rComboBox->currentIndex(), 0);
    QCOMPARE(w.rComboBox->lineEdit()->text(), QString("A"));
}

QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
