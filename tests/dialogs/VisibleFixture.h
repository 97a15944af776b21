#pragma once

// The table the listing and saving tests work on (tests/data/view_table.txt): columns
// A, B, C and rows r0 .. r9. Column A holds the row number; column B is 100 in row r5
// and at most 9 elsewhere; column C holds numbers of many forms.

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QtTest>

#include "window/QtKelm.h"

namespace visiblefixture {

inline QString tablePath()
{
    return QStringLiteral(KESTROV_TEST_DATA_DIR "/view_table.txt");
}

// The file's values as they show: the shortest text that reads back as each, one list per row
// r0 .. r9.
inline QList<QStringList> tableTexts()
{
    return {
        { "0", "3", "1e+06" },
        { "1", "4", "1234567" },
        { "2", "5", "0.5" },
        { "3", "6", "-3" },
        { "4", "7", "123456" },
        { "5", "100", "2.5" },
        { "6", "8", "1e-04" },
        { "7", "9", "1e-05" },
        { "8", "1", "1.5" },
        { "9", "2", "-1234.5678" },
    };
}

// The saved form of the given rows: the labels line, then one tab-separated line per row with
// its name first.
inline QByteArray fileOf(const QList<int>& rows)
{
    const QList<QStringList> texts = tableTexts();
    QByteArray bytes = "A\tB\tC\n";
    for (int r : rows)
        bytes += "r" + QByteArray::number(r) + '\t' + texts[r].join('\t').toLatin1() + '\n';
    return bytes;
}

// Narrows the range filter through its widgets, as a user does: column A from slider
// position -800 up (drops r0), column B up to position 0 (drops r5, whose B is the maximum).
inline void narrowRanges(QtKelm& w)
{
    auto* chooser = w.findChild<QComboBox*>("rComboBox");
    auto* minSlider = w.findChild<QSlider*>("minSlider");
    auto* maxSlider = w.findChild<QSlider*>("maxSlider");
    QVERIFY(chooser && minSlider && maxSlider);

    chooser->setCurrentIndex(0);
    emit chooser->activated(0);
    minSlider->setValue(-800);

    chooser->setCurrentIndex(1);
    emit chooser->activated(1);
    maxSlider->setValue(0);

    // The rows that stay: every row but r0 and r5.
    QVERIFY(w.rangeFilter().bounds(0).normLower > w.table().normalised(0)[0]
        && w.rangeFilter().bounds(0).normLower < w.table().normalised(0)[1]);
    QVERIFY(w.rangeFilter().bounds(1).normUpper < w.table().normalised(1)[5]
        && w.rangeFilter().bounds(1).normUpper > w.table().normalised(1)[7]);
}

// Answers an open file dialog with name. The name field is filled directly as well:
// selectFile() leaves it alone while it has the focus.
inline void answerFileDialog(QFileDialog* dialog, const QString& name)
{
    dialog->selectFile(name);
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(name);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

inline const QList<int> kNarrowedRows = { 1, 2, 3, 4, 6, 7, 8, 9 };

} // namespace visiblefixture
