/*
 * Saves the chart by writing each section of kChartSections with its key table.
 */
#include "chartdata.h"

#include "settingkeys.h"

void ChartData::Save(IniText& file) const
{
    for (const SettingSection<ChartData>& section : kChartSections)
        WriteKeys(file, KeyText(section.name), *this, section.keys);
}
