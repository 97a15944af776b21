#pragma once

// The visible-data window: lists rows of the table as a grid of numbers. The grid is a view of a
// ListingModel, which reads the listed rows' cells from the table as they come into sight.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "ui_Viewer.h"

class ListingModel;
class Table;

class Viewer : public QWidget, public Ui::Viewer
{
    Q_OBJECT

public:
    Viewer();

    void setSaveDir(const QString& dir);
    // Lists the given rows of table, with its row names and column labels as headers. The table
    // must stay unchanged until the next listing or clearListing().
    void listRows(const Table& table, std::vector<int> rows);
    // Lists rows given as values, and their header labels (labels beyond the grid are ignored).
    void setValues(const std::vector<std::vector<double>>& rows);
    void setLabels(const QStringList& rowLabels, const QStringList& columnLabels);
    // An empty grid that no longer reads a table.
    void clearListing();

    ListingModel* listing() const { return m_listing; }

    QString saveDir;

public slots:
    void saveData();

private:
    ListingModel* m_listing;
};
