#pragma once

#include "files/chartrecorderdoc.h"
#include "view/chartrecorderview.h"

#include <QString>
#include <QStringList>

// The commands of the output module; they need a QApplication.
int RunPrint(const QStringList& args);
int RunImage(const QStringList& args);

// A saved scope as its window shows it, with no window on screen: the document read from the
// file and its view laid out at a scope window's size.
class LoadedScope
{
public:
    LoadedScope();
    LoadedScope(const LoadedScope&) = delete;
    LoadedScope& operator=(const LoadedScope&) = delete;

    // Reads a scope (.sco) or Corvex data (.dat) file and draws its traces; false when it
    // cannot be read, with the program's message on standard error.
    bool load(const QString& path);
    CChartRecorderView& view() { return m_view; }

private:
    CChartRecorderDoc m_doc;
    // Declared after the document: it observes it, so it goes first.
    CChartRecorderView m_view;
};
