#pragma once

#include <QIcon>

class QMainWindow;

// The four themes as palettes and dock title colours: 0 Cobalt, 1 Titanium, 2 Tungsten, 3 Zinc.
void ApplyTheme(QMainWindow& frame, int number);

enum class ToolbarGlyph
{
    New,
    Open,
    Save,
    Print,
    DefaultZoom,
    Zoom,
    Cursors,
    Pan,
    PanBoth,
    Start,
    Stop,
    Comms,
    ScopeInfo,
    WriteShow, // the write window is hidden: a click shows it
    WriteHide
};
// The toolbar's 18 x 16 button pictures, drawn rather than shipped.
QIcon ToolbarIcon(ToolbarGlyph glyph);
