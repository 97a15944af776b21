#pragma once

#include <QString>
#include <string>
#include <vector>

// The display record of one table row. Data symbols point to it through their object's
// user data, so the hover box and the area selection can find their row.
class DisplayTupel
{
public:
    DisplayTupel() = default;
    virtual ~DisplayTupel() = default;

    int row = 0;
    std::string name;
    std::vector<float> scaled; // X, Y, Z in scene units, then Color and Size normalised
    std::vector<double> values; // the same five dimensions as loaded
    // The same five dimensions as a user reads them where a column holds text or dates (the
    // field as read); null where it holds numbers, which `values` show.
    std::vector<QString> texts;
};
