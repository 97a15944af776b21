#pragma once

// The choices of a picture made without a window: the view's choices, and the file to write
// with its size and background, as read from the command line.

#include <QString>

#include "scene/ViewChoices.h"

struct ExportOptions : ViewChoices
{
    // The export dialog's size at start.
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 768;

    QString output;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool white = false;
};
