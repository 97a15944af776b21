/*
 * Shows a listing in an editable grid and saves it to a file the user picks. The listing calls are
 * passed on to one ListingModel, which the grid displays and saveData() reads, so edits reach the
 * file.
 */
#include "dialogs/Viewer.h"

#include <QFileDialog>

#include "dialogs/ListingModel.h"
#include "dialogs/Warning.h"
#include "io/VisibleDataWriter.h"

// The model is a child of this window and is deleted with it.
Viewer::Viewer()
    : m_listing(new ListingModel(this))
{
    setupUi(this);
    table->setModel(m_listing);
    connect(saveButton, &QPushButton::clicked, this, &Viewer::saveData);
}

void Viewer::setSaveDir(const QString& dir)
{
    saveDir = dir;
}

void Viewer::listRows(const Table& table, std::vector<int> rows)
{
    m_listing->listRows(table, std::move(rows));
}

void Viewer::setValues(const std::vector<std::vector<double>>& rows)
{
    m_listing->setValues(rows);
}

void Viewer::setLabels(const QStringList& rowLabels, const QStringList& columnLabels)
{
    m_listing->setLabels(rowLabels, columnLabels);
}

void Viewer::clearListing()
{
    m_listing->clear();
}

void Viewer::saveData()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Data"), saveDir, QString());
    // A cancelled dialog gives an empty name; nothing is written and no warning appears.
    if (fileName.isEmpty())
        return;

    // What the grid shows, edited cells as edited, with the labels and row names of a table that
    // has labels.
    const ListingModel& listing = *m_listing;
    // The writer asks for each line by its index, so the count and the lines must come from the
    // same unchanged listing.
    const VisibleDataWriter::Result result = VisibleDataWriter::writeLines(fileName, listing.savedLineCount(),
        [&listing](QByteArray& line, std::size_t i) { listing.appendSavedLine(line, i); });
    if (result != VisibleDataWriter::Result::Written)
        kestrov::showWarning(this, QStringLiteral("Fehler beim erstellen der Datei"),
            QStringLiteral("Fehler beim erstellen der Datei!"));
}
