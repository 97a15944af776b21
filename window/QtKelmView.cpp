// Listing the rows that pass the range filter in the visible-data window, and writing them to a
// text file.

#include "window/QtKelm.h"

#include <QFileDialog>
#include <algorithm>
#include <vector>

#include "dialogs/Viewer.h"
#include "dialogs/Warning.h"
#include "io/VisibleDataWriter.h"
#include "table/SavedRows.h"

namespace {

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

} // namespace

template<class Rows, class Listed> void QtKelm::collectVisibleRows(const Rows& rows, Listed listed)
{
    // The inner vectors of the previous listing are reused, so a repeated listing allocates
    // nothing per row.
    const std::size_t columns = std::size_t(table().columnCount());
    std::size_t count = 0;
    for (const auto r : rows) {
        if (r < 0 || r >= table().rowCount() || !rangeFilter().passes(table(), r))
            continue;
        if (count == m_visibleData.size())
            m_visibleData.emplace_back();
        std::vector<double>& values = m_visibleData[count++];
        values.resize(columns);
        for (std::size_t c = 0; c < columns; ++c)
            values[c] = table().value(int(c), r);
        listed(r);
    }
    m_visibleData.resize(count);
}

void QtKelm::viewData()
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
        return;
    m_dataViewer->setSaveDir(m_dataDir);
    m_dataViewer->setVisible(true);

    // The listing holds the rows that pass, and reads their cells from the table as they show.
    // They are the rows the plot shows: every change of the filter has filtered the table.
    const auto visible = visibleRows().begin();
    m_dataViewer->listRows(table(), std::vector<int>(visible, visible + visibleCount()));
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::viewDataArea(std::vector<int>* tupel)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded || !tupel)
        return;
    std::sort(tupel->begin(), tupel->end());
    m_dataViewer->setVisible(true);

    std::vector<int> rows;
    for (const int r : *tupel) {
        if (r >= 0 && r < table().rowCount() && rangeFilter().passes(table(), r))
            rows.push_back(r);
    }
    m_dataViewer->listRows(table(), std::move(rows));
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::saveData()
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
        return;
    std::vector<int> rows;
    collectVisibleRows(AllRows { table().rowCount() }, [&](int r) { rows.push_back(r); });

    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Data"), m_dataDir, QString());
    if (fileName.isEmpty())
        return;
    // The rows as a file of rows holds them: labels and row names too where the table has them.
    const VisibleDataWriter::Result result = SavedRows(table(), rows.data(), rows.size()).write(fileName);
    if (result != VisibleDataWriter::Result::Written)
        kestrov::showWarning(this, QStringLiteral("Fehler beim erstellen der Datei"),
            QStringLiteral("Fehler beim erstellen der Datei!"));
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}
