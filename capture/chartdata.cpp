#include "chartdata.h"

#include "platform/initext.h"

void ChartData::Save(IniText& file) const
{
    const QString chart = QStringLiteral("Chart Data");
    file.writeInt(chart, QStringLiteral("Autoscale Y"), autoscaleY ? 1 : 0);
    file.writeInt(chart, QStringLiteral("Y Axis Max"), yAxisMax);
    file.writeInt(chart, QStringLiteral("Y Axis Min"), yAxisMin);
    file.writeString(chart, QStringLiteral("Y Axis Label"), yAxisLabel);
    file.writeInt(chart, QStringLiteral("Show Grid"), showGrid ? 1 : 0);
    file.writeInt(chart, QStringLiteral("Back Colour"), backColour);
    file.writeInt(chart, QStringLiteral("Grid Colour"), gridColour);
    file.writeInt(chart, QStringLiteral("Graph Font Italic"), graphFontItalic ? 1 : 0);
    file.writeString(chart, QStringLiteral("Graph Font Name"), graphFontName);
    file.writeInt(chart, QStringLiteral("Graph Font Size"), graphFontSize);
    file.writeInt(chart, QStringLiteral("Graph Font Weight"), graphFontWeight);
    file.writeInt(chart, QStringLiteral("Tracking Mode"), trackingMode);

    const QString cursors = QStringLiteral("Cursor Data");
    file.writeInt(cursors, QStringLiteral("Cursor 1 Colour"), cursor1Colour);
    file.writeInt(cursors, QStringLiteral("Cursor 2 Colour"), cursor2Colour);

    const QString timebase = QStringLiteral("Timebase Data");
    file.writeInt(timebase, QStringLiteral("TimePerDiv"), timePerDiv);
    file.writeInt(timebase, QStringLiteral("SampleRate"), sampleRate);
    file.writeInt(timebase, QStringLiteral("SelectedChannel"), selectedChannel);
    file.writeInt(timebase, QStringLiteral("SelectedDigiChannel"), selectedDigiChannel);
}
