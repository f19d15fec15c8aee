#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class CGraph;

// The forms a graph's picture takes on the clipboard and in files.
enum class GraphImageFormat
{
    Svg,
    Png,
    Emf
};

// The graph as the screen shows it, drawn at `size` pixels (the graph's own size when empty)
// in `format`; `description` names the picture (the SVG title, the metafile's description).
QByteArray GraphImage(const CGraph& graph, GraphImageFormat format, const QString& description,
                      QSize size = QSize());

// The format a file name's suffix asks for: ".svg", ".png", ".emf" or ".wmf" (which holds an
// enhanced metafile too); nullopt for any other.
std::optional<GraphImageFormat> GraphImageFormatOf(const QString& fileName);
