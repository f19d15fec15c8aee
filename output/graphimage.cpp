#include "graphimage.h"

#include "components/graph/graph.h"

#include <QFileInfo>

QByteArray GraphImage(const CGraph& graph, GraphImageFormat format, const QString& description, QSize size)
{
    Q_UNUSED(graph);
    Q_UNUSED(format);
    Q_UNUSED(description);
    Q_UNUSED(size);
    return {};
}

std::optional<GraphImageFormat> GraphImageFormatOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return GraphImageFormat::Svg;
    if (suffix == QLatin1String("png"))
        return GraphImageFormat::Png;
    if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf"))
        return GraphImageFormat::Emf;
    return std::nullopt;
}
