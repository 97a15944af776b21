// Listing the rows that pass the range filter in the visible-data window, and writing
// them to a text file.

#include "dialogs/Warning.h"
#include "window/QtKelm.h"

#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>

#include "io/Trace.h"
#include "io/VisibleDataWriter.h"
#include "dialogs/Viewer.h"

namespace {

QString latin1(const std::string& text)
{
    // The loader converts the labels the same way for the choosers, so both read alike.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The plot's row test: inside every column's range, both ends inclusive. Written as
// "outside" so that a value that is not a number passes, as it does in the plot.
bool passesRange(const QtKelm& w, size_t row)
{
    for (size_t c = 0; c < size_t(w.colCount); ++c) {
        const float v = w.normData[c][row];
        if (v < w.normMin[c] || v > w.normMax[c])
            return false;
    }
    return true;
}

// The rows 0 to count - 1 of the table, for collectVisibleRows().
struct AllRows
{
    struct Iterator
    {
        int row;
        int operator*() const { return row; }
        Iterator& operator++()
        {
            ++row;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return row != other.row; }
    };
    int count;
    Iterator begin() const { return { 0 }; }
    Iterator end() const { return { count }; }
};

// Rebuilds w.visibleData from the given rows (ascending table indices) that pass the
// filter and calls listed(row) for each of them. The inner vectors of the previous
// listing are reused, so a repeated listing allocates nothing per row.
template<class Rows, class Listed> void collectVisibleRows(QtKelm& w, const Rows& rows, Listed listed)
{
    size_t count = 0;
    for (const auto r : rows) {
        const size_t row = size_t(r);
        if (row >= size_t(w.rowCount) || !passesRange(w, row))
            continue;
        if (count == w.visibleData.size())
            w.visibleData.emplace_back();
        std::vector<float>& values = w.visibleData[count++];
        values.resize(size_t(w.colCount));
        for (size_t c = 0; c < size_t(w.colCount); ++c)
            values[c] = w.data[c][row];
        listed(row);
    }
    w.visibleData.resize(count);
}

QStringList columnLabels(const QtKelm& w)
{
    QStringList labels;
    labels.reserve(w.colCount);
    for (const std::string& name : w.colNames)
        labels.append(latin1(name));
    return labels;
}

// Fills the window with w.visibleData under the given row labels.
void showListing(QtKelm& w, const QStringList& rowLabels)
{
    w.dataViewer->setValues(w.visibleData);
    w.dataViewer->setLabels(rowLabels, columnLabels(w));
}

} // namespace

void QtKelm::viewData()
try {
    const MemoryStep step(*this);
    if (!dataLoaded)
        return;
    dataViewer->setSaveDir(dataDir);
    dataViewer->setVisible(true);

    QStringList rowLabels;
    collectVisibleRows(
        *this, AllRows { rowCount }, [&](size_t row) { rowLabels.append(latin1(rowNames[row])); });
    showListing(*this, rowLabels);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::viewDataArea(std::vector<int>* tupel)
try {
    const MemoryStep step(*this);
    if (!dataLoaded || !tupel)
        return;
    std::sort(tupel->begin(), tupel->end());
    dataViewer->setVisible(true);

    QStringList rowLabels;
    collectVisibleRows(*this, *tupel, [&](size_t row) { rowLabels.append(latin1(rowNames[row])); });
    showListing(*this, rowLabels);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::saveData()
try {
    const MemoryStep step(*this);
    if (!dataLoaded)
        return;
    collectVisibleRows(*this, AllRows { rowCount }, [](size_t) {});

    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Data"), dataDir, QString());
    if (fileName.isEmpty())
        return;
    if (VisibleDataWriter::writeRows(fileName, visibleData) != VisibleDataWriter::Result::Written) {
        KTRACE << "Fehler beim erstellen der Datei";
        QMessageBox::warning(this, kestrov::messageTitle(),
            QStringLiteral("Fehler beim erstellen der Datei!"), QMessageBox::Ok);
    }
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}
