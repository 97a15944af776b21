#include "dialogs/Viewer.h"

#include <QFileDialog>
#include <QTableWidgetItem>

#include "dialogs/Warning.h"
#include "io/VisibleDataWriter.h"

Viewer::Viewer()
{
    setupUi(this);
    connect(saveButton, &QPushButton::clicked, this, &Viewer::saveData);
}

void Viewer::setSaveDir(const QString& dir)
{
    saveDir = dir;
}

void Viewer::setValues(const std::vector<std::vector<float>>& rows)
{
    const int rowCount = int(rows.size());
    const int columnCount = rows.empty() ? 0 : int(rows.front().size());
    // One repaint for the whole listing instead of one per item.
    table->setUpdatesEnabled(false);
    table->setRowCount(rowCount);
    table->setColumnCount(columnCount);
    for (int i = 0; i < rowCount; ++i) {
        // A longer row would hand items to cells that do not exist (and leak them).
        const int n = std::min(columnCount, int(rows[i].size()));
        for (int j = 0; j < n; ++j)
            table->setItem(i, j, new QTableWidgetItem(QString::number(rows[i][j], 'g', 6)));
    }
    table->setUpdatesEnabled(true);
}

void Viewer::setLabels(const QStringList& rowLabels, const QStringList& columnLabels)
{
    table->setVerticalHeaderLabels(rowLabels);
    table->setHorizontalHeaderLabels(columnLabels);
}

void Viewer::saveData()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Data"), saveDir, QString());
    if (fileName.isEmpty())
        return;

    const auto cellText = [this](int i, int j) {
        // Cells always hold items after a listing; an empty cell is written as empty text.
        const QTableWidgetItem* cell = table->item(i, j);
        return cell ? cell->data(Qt::DisplayRole).toString() : QString();
    };
    const VisibleDataWriter::Result result
        = VisibleDataWriter::writeCells(fileName, table->rowCount(), table->columnCount(), cellText);
    if (result != VisibleDataWriter::Result::Written)
        kestrov::showWarning(this, QStringLiteral("Fehler beim erstellen der Datei"),
            QStringLiteral("Fehler beim erstellen der Datei!"));
}
