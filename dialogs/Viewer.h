#pragma once

// The visible-data window: lists rows of the table as a grid of numbers.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "ui_Viewer.h"

class Viewer : public QWidget, public Ui::Viewer
{
    Q_OBJECT

public:
    Viewer();

    void setSaveDir(const QString& dir);
    void setValues(const std::vector<std::vector<float>>& rows);
    void setLabels(const QStringList& rowLabels, const QStringList& columnLabels);

    QString saveDir;

public slots:
    void saveData();
};
