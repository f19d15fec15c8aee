#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class CChartRecorderView;
class QPainter;
class QPrinter;

// How the printout looks, from the "Settings" section of the application settings.
struct PrintSettings
{
    // 0: line styles; 1: colours; other values: line styles only on a printer without colour.
    int printMode = 0;
    // Keeps a black chart's screen colours rather than printing it white with inverted colours.
    bool disableColourInvert = false;
    int textSize = 10;        // points
    int headingTextSize = 15; // points

    static PrintSettings Read();
};

// The printout of one scope on two pages: page 1 the analog graph and channels, page 2 the
// digital ones, each with the header, the scope information, the timebase figures, the
// cursor readings while the cursors show, and the footer.
class CPrintScope
{
public:
    static constexpr int kPageCount = 2;

    // `title`: the scope window's title; `colourPrinter`: whether the printer prints colour.
    CPrintScope(CChartRecorderView& view, QString title, PrintSettings settings, bool colourPrinter);
    ~CPrintScope();

    bool lineStyleMode() const { return m_lineStyles; }
    bool invertsColours() const { return m_invert; }

    // Draws page 1 or 2 with `painter` onto a page of `pageRect` in device units. A page drawn
    // before is drawn again as it was (print preview).
    void PrintPage(QPainter& painter, const QRect& pageRect, int page);

    // Where page `page` started: the stage, the table's next channel and the information text
    // still to print; nullptr for a page not drawn yet.
    struct PageState
    {
        int stage = 0;
        int channel = 0;
        QString pendingInfo;
        bool infoPending = false; // the previous page left part of the information text
    };
    const PageState* pageState(int page) const;
    // Where the graph went when page `page` was drawn last; empty when it did not fit.
    QRectF graphArea(int page) const;

private:
    struct Page;

    // The stages of a page, in order; each returns false when it did not fit and ended the page.
    bool PrintInfo(Page& p);
    bool PrintGraph(Page& p);
    bool PrintTimebase(Page& p);
    bool PrintTable(Page& p);
    bool PrintCursors(Page& p);
    void PrintHeader(Page& p);
    void PrintFooter(Page& p, int page);

    CChartRecorderView& m_view;
    QString m_title;
    PrintSettings m_settings;
    bool m_lineStyles = false;
    bool m_invert = false;
    std::vector<std::unique_ptr<PageState>> m_pages; // by page number - 1
    // What the last page drawn left of the information text, for the page after it.
    QString m_pendingInfo;
    bool m_infoPending = false;
    QRectF m_graphAreas[kPageCount];
};

// Whether the printer prints colour: a colour mode it is set to and supports.
bool IsColourPrinter(const QPrinter& printer);

// The printout's pages on the printer, drawn again as they were when it printed before (a
// preview's repaint); false when the printer could not begin.
bool PrintPages(QPrinter& printer, CPrintScope& printout);

// Both pages on the printer (a PDF file included); false when the printer could not begin.
bool PrintScope(QPrinter& printer, CChartRecorderView& view, const QString& title,
                const PrintSettings& settings);
