/*
 * Lays out and draws a scope's two-page printout: a header, then stages in a fixed order (scope
 * information, graph, timebase, channel table, cursor readings), then a footer. PrintPage builds a
 * Page holding the painter, the fonts and margins at the device's resolution, and a running y.
 * Each stage draws at y and advances it, returning false when it does not fit, which ends the page
 * early. Information text that overflows is carried through m_pendingInfo to the next page, and
 * each page's starting state is kept in m_pages so that a repaint starts from the same point.
 * PrintPages drives PrintPage over both pages of a printer.
 */
#include "printscope.h"

#include "capture/channelid.h"
#include "files/chartrecorderdoc.h"
#include "platform/colourref.h"
#include "platform/settingsstore.h"
#include "view/chartrecorderview.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <vector>

namespace {

// Stages run from kInfo, or from a stored later stage, up to but not including kDone, so the
// values must stay in drawing order; kStart is below kInfo, so a fresh PageState with stage 0
// begins at kInfo.
enum Stage
{
    kStart = 0,
    kInfo = 1,
    kGraph = 2,
    kTimebase = 3,
    kTable = 4,
    kCursors = 5,
    kDone = 6
};

// Inches become device units when multiplied by the logical DPI; for example, 4.22 in at 600 dpi
// is 2532 units tall.
constexpr double kGraphWidthInches = 7.5;
constexpr double kAnalogGraphHeightInches = 4.22;
constexpr double kDigitalGraphHeightInches = 3.0;
constexpr int kTextFlags = Qt::TextWordWrap;
constexpr int kTabColumns = 8;

// Tabs as spaces to the next multiple of eight characters. Qt scales its own tab stops by a
// printer's resolution over the screen's, which throws a tab past the end of the line.
QString ExpandTabs(const QString& text)
{
    QString out;
    int column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            // column counts characters since the last newline; for "ab\tc" the tab at column 2
            // becomes 8 - 2 = 6 spaces, so c lands at column 8.
            const int spaces = kTabColumns - column % kTabColumns;
            out += QString(spaces, QLatin1Char(' '));
            column += spaces;
            continue;
        }
        out += c;
        column = c == QLatin1Char('\n') ? 0 : column + 1;
    }
    return out;
}

QFont PrintFont(int points, int weight, const QPaintDevice* device)
{
    QFont font(QStringLiteral("Arial"));
    // Points to pixels as points × dpi / 72 with integer division: 10 pt at 600 dpi gives 6000 /
    // 72 = 83 pixels, and the result is never below 1.
    font.setPixelSize(std::max(1, points * device->logicalDpiY() / 72));
    // Only two weights are used: 700 or more is bold, anything lower is normal.
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    // No ligatures: a PDF's "Offset" stays searchable and copies as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString Title(const QString& documentTitle)
{
    QString title = documentTitle;
    // The suffix is dropped case-insensitively, so "Run1.SCO" appears as "Run1" after the prefix.
    if (title.endsWith(QLatin1String(".sco"), Qt::CaseInsensitive))
        title.chop(4);
    return QStringLiteral("Varnesk - ") + title;
}

QColor Inverted(const QColor& c)
{
    // Each channel is subtracted from 255 and alpha is not carried over; for example, yellow
    // (255,255,0) becomes blue (0,0,255).
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

} // namespace

// One page as it is drawn: the painter, the fonts at the device's resolution and the frame.
struct CPrintScope::Page
{
    QPainter& painter;
    bool digital = false;
    QFont body, bold, heading;
    int line = 0; // body font height plus external leading
    int unit = 1; // one printer unit: a dot of a 300 dpi printer, so rules keep their weight
    int left = 0, right = 0, top = 0, bottom = 0;
    int y = 0; // the current line's top
    // A copy of the stored PageState; stages read and change this copy, and afterwards PrintPage
    // passes its pending information on to the scope.
    PageState state;

    Page(QPainter& p, const QRect& pageRect, const PrintSettings& settings) : painter(p)
    {
        const QPaintDevice* device = painter.device();
        body = PrintFont(settings.textSize, 400, device);
        bold = PrintFont(settings.textSize, 700, device);
        heading = PrintFont(settings.headingTextSize, 400, device);
        const QFontMetrics metrics(body, const_cast<QPaintDevice*>(device));
        line = metrics.height() + metrics.leading();
        // For example, 600 dpi gives 2 and 1200 gives 4; anything below 600 gives 1.
        unit = std::max(1, device->logicalDpiY() / 300);
        // Half an inch in from each side; the top sits two lines down, and the bottom is two lines
        // plus five units up, which leaves room for the footer that PrintFooter draws below
        // bottom.
        left = pageRect.left() + device->logicalDpiX() / 2;
        right = pageRect.right() - device->logicalDpiX() / 2;
        top = pageRect.top() + 2 * line;
        bottom = pageRect.bottom() - 2 * line - 5 * unit;
        y = top;
    }
    int width() const { return right - left; }
    // Lines of "label\tvalue" in columns: each part at the next tab stop (eight average
    // characters), one line each.
    void drawColumns(const QString& text)
    {
        const QFontMetrics m = metrics(body);
        // Tab stops fall every eight average character widths, measured from the left margin.
        const int stop = kTabColumns * m.averageCharWidth();
        painter.setFont(body);
        painter.setPen(Qt::black);
        for (const QString& row : text.split(QLatin1Char('\n'))) {
            int x = 0;
            const QStringList parts = row.split(QLatin1Char('\t'));
            for (qsizetype k = 0; k < parts.size(); ++k) {
                if (k > 0)
                    x = (x / stop + 1) * stop;
                painter.drawText(QRect(left + x, y, width() - x, line), Qt::AlignLeft | Qt::AlignVCenter,
                                 parts[k]);
                x += m.horizontalAdvance(parts[k]);
            }
            y += line;
        }
    }
    QFontMetrics metrics(const QFont& font) const
    {
        return QFontMetrics(font, const_cast<QPaintDevice*>(painter.device()));
    }
    // The height of `text` word-wrapped between the margins.
    int textHeight(const QFont& font, const QString& text) const
    {
        // The box is 2^24 tall, so the height is limited only by the wrapped text and not by the
        // rectangle.
        return metrics(font).boundingRect(QRect(0, 0, width(), 1 << 24), kTextFlags, text).height();
    }
    void drawText(const QFont& font, const QString& text, int height)
    {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, y, width(), height), kTextFlags, text);
        // y advances by the height the caller gives, even if the text takes less; PrintInfo relies
        // on this to fill the page with a partial text.
        y += height;
    }
    void rule(int at, int weight)
    {
        // Weights count printer units, so a rule keeps its thickness at any resolution; flat caps
        // stop it from reaching past the margins.
        painter.setPen(QPen(Qt::black, weight * unit, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(left, at, right, at);
    }
};

PrintSettings PrintSettings::Read()
{
    const SettingsStore& store = SettingsStore::instance();
    const QString section = QStringLiteral("Settings");
    PrintSettings s;
    // Missing keys keep the defaults; both text sizes are clamped to 1–200 points.
    s.printMode = store.readInt(section, QStringLiteral("PrintMode"), s.printMode);
    s.disableColourInvert = store.readInt(section, QStringLiteral("PrintDisableColourInvert"), 0) != 0;
    s.textSize = std::clamp(store.readInt(section, QStringLiteral("PrintTextSize"), s.textSize), 1, 200);
    s.headingTextSize =
        std::clamp(store.readInt(section, QStringLiteral("PrintHeadingTextSize"), s.headingTextSize), 1, 200);
    return s;
}

CPrintScope::CPrintScope(CChartRecorderView& view, QString title, PrintSettings settings, bool colourPrinter)
    : m_view(view), m_title(std::move(title)), m_settings(settings)
{
    // Line styles are used when the mode is 0, or when the mode is anything but 1 and the printer
    // has no colour; mode 1 always prints colours.
    m_lineStyles = settings.printMode == 0 || (settings.printMode != 1 && !colourPrinter);
    // Inversion applies only when the chart's background colour value is 0 and the setting does
    // not disable it.
    m_invert = !settings.disableColourInvert && view.document().engine().chartData().backColour == 0;
}

CPrintScope::~CPrintScope() = default;

const CPrintScope::PageState* CPrintScope::pageState(int page) const
{
    const std::size_t index = static_cast<std::size_t>(page - 1);
    return page >= 1 && index < m_pages.size() ? m_pages[index].get() : nullptr;
}

QRectF CPrintScope::graphArea(int page) const
{
    return page >= 1 && page <= kPageCount ? m_graphAreas[page - 1] : QRectF();
}

void CPrintScope::PrintPage(QPainter& painter, const QRect& pageRect, int page)
{
    if (page < 1 || page > kPageCount)
        return;
    // Cleared first, so a graph that does not fit this time leaves an empty area.
    m_graphAreas[page - 1] = QRectF();
    const std::size_t index = static_cast<std::size_t>(page - 1);
    if (m_pages.size() <= index)
        m_pages.resize(index + 1);
    // Only the first drawing of a page records its starting state; later drawings reuse it, so a
    // preview repaint prints the same remaining information.
    if (!m_pages[index]) {
        // A new page starts from the top with what the page before left of the information.
        auto state = std::make_unique<PageState>();
        state->pendingInfo = m_pendingInfo;
        state->infoPending = m_infoPending;
        m_pages[index] = std::move(state);
    }

    Page p(painter, pageRect, m_settings);
    p.digital = page == 2;
    p.state = *m_pages[index];
    painter.save();
    PrintHeader(p);
    // Starting at kInfo or later skips kStart; a stage that does not fit, or y reaching the
    // bottom, ends the loop, and the footer follows either way.
    for (int stage = std::max(static_cast<int>(kInfo), p.state.stage); stage < kDone; ++stage) {
        bool fitted = true;
        switch (stage) {
        case kInfo:
            fitted = PrintInfo(p);
            break;
        case kGraph:
            fitted = PrintGraph(p);
            break;
        case kTimebase:
            fitted = PrintTimebase(p);
            break;
        case kTable:
            fitted = PrintTable(p);
            break;
        default:
            fitted = PrintCursors(p);
            break;
        }
        if (!fitted || p.y >= p.bottom)
            break;
    }
    PrintFooter(p, page);
    painter.restore();
    // Whatever this page left of the information becomes the start of the next page, when that
    // page is first created.
    m_pendingInfo = p.state.pendingInfo;
    m_infoPending = p.state.infoPending;
}

void CPrintScope::PrintHeader(Page& p)
{
    const QFontMetrics metrics = p.metrics(p.heading);
    p.painter.setFont(p.heading);
    p.painter.setPen(Qt::black);
    p.painter.drawText(QRect(p.left, p.y, p.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                       Title(m_title));
    p.y += metrics.height();
    // The heading is underlined with a rule two units thick, and a blank line follows.
    p.rule(p.y, 2);
    p.y += p.line;
}

bool CPrintScope::PrintInfo(Page& p)
{
    // Tabs are expanded before measuring, so the wrapped height matches what is drawn.
    QString text = p.state.infoPending ? p.state.pendingInfo : ExpandTabs(m_view.document().scopeInfo());
    p.state.pendingInfo.clear();
    p.state.infoPending = false;
    if (text.isEmpty())
        return true;
    const int room = p.bottom - p.y;
    if (p.textHeight(p.body, text) <= room) {
        p.drawText(p.body, text, p.textHeight(p.body, text));
        return true;
    }
    // Only the start fits: the longest start that does (found by halving), the rest for the next page.
    qsizetype fits = 0;
    // A binary search on the character count for the longest prefix whose wrapped height fits
    // room; 1000 characters take about ten measurements. fits stays 0 when not even one character
    // fits.
    for (qsizetype low = 0, high = text.size(); low <= high;) {
        const qsizetype middle = (low + high) / 2;
        if (p.textHeight(p.body, text.left(middle)) <= room) {
            fits = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (fits > 0)
        p.drawText(p.body, text.left(fits), room);
    // The rest starts right after the prefix, possibly mid-word, and reaches the next page through
    // the state and then m_pendingInfo.
    p.state.pendingInfo = text.mid(fits);
    p.state.infoPending = true;
    // Returning false ends the page before the graph; the next page starts at kInfo again with the
    // rest of the text.
    return false;
}

bool CPrintScope::PrintGraph(Page& p)
{
    const QPaintDevice* device = p.painter.device();
    const double height =
        (p.digital ? kDigitalGraphHeightInches : kAnalogGraphHeightInches) * device->logicalDpiY();
    // 7.5 inches fill Letter between the margins; narrower paper (A4) keeps the graph inside them.
    const QRectF target(p.left, p.y, std::min<double>(kGraphWidthInches * device->logicalDpiX(), p.width()),
                        height);
    // A graph that would reach the bottom is not drawn at all and ends the page, so graphArea
    // stays empty.
    if (target.bottom() >= p.bottom)
        return false;
    // Drawn as vectors at the printer's resolution rather than through a screen-sized bitmap:
    // sharper on paper and in a PDF.
    GraphRenderOptions options;
    options.invertColours = m_invert;
    options.lineStyles = m_lineStyles;
    // Trace width grows with resolution: 1 at 96 dpi, 6.25 at 600 dpi.
    options.traceWidth = std::max(1.0, device->logicalDpiX() / 96.0);
    const CGraph& graph = p.digital ? m_view.digitalGraph() : m_view.analogGraph();
    graph.render(p.painter, target, options);
    // Index 0 is the analog graph of page 1, and index 1 the digital graph of page 2.
    m_graphAreas[p.digital ? 1 : 0] = target;
    p.y = static_cast<int>(target.bottom()) + p.line;
    return true;
}

bool CPrintScope::PrintTimebase(Page& p)
{
    const ChartData& chart = m_view.document().engine().chartData();
    const QString text =
        QStringLiteral("Sample rate:\t%1ms\nTime/div:\t%2ms").arg(chart.sampleRate).arg(chart.timePerDiv);
    // Only the two timebase rows must fit; the blank line added after them is not checked.
    if (p.y + 2 * p.line > p.bottom)
        return false;
    p.drawColumns(text);
    p.y += p.line;
    return true;
}

bool CPrintScope::PrintTable(Page& p)
{
    // Four lines of room are required before even the heading is drawn.
    if (p.y + 4 * p.line > p.bottom)
        return false;
    const RecordingEngine& engine = m_view.document().engine();
    const ChartData& chart = engine.chartData();
    QStringList headings{QStringLiteral("Channel"), QStringLiteral("Line"), QStringLiteral("Parameter")};
    if (p.digital)
        headings << QStringLiteral("Bit #");
    headings << QStringLiteral("Offset") << QStringLiteral("Scaling") << QStringLiteral("Units")
             << QStringLiteral("Node") << QStringLiteral("Description");
    // The Line column holds no text; a sample of the trace is drawn in it for each row.
    const int lineColumn = 1;

    struct Row
    {
        ChannelId id;
        QStringList cells;
        QString second; // the variables' line
    };
    std::vector<Row> rows;
    const int count = p.digital ? kDigitalChannelCount : kAnalogChannelCount;
    for (int i = 0; i < count; ++i) {
        const ChannelId id = p.digital ? ChannelId::digital(i) : ChannelId::analog(i);
        const CChannel& c = engine.channel(id);
        // Disabled channels get no row, so the Channel number is the channel index plus one, not
        // the row's position.
        if (!c.enabled)
            continue;
        Row r{id, {}, {}};
        r.cells << QString::number(i + 1) << QString()
                << QString::asprintf(c.objectType == 1 ? "#%02d.%02d" : "V%02d.%02d", c.menu, c.parameter);
        if (p.digital)
            r.cells << QString::number(c.bitNumber);
        // Scaling is stored in thousandths, so 1500 prints as 1.500.
        r.cells << QString::number(c.offset) << QString::asprintf("%0.3f", c.scaling / 1000.0) << c.paramUnits
                << c.nodeAddr << c.paramDesc;
        // Rows of any object type other than 1 get a second line with the index, bit, application,
        // project and drive.
        if (c.objectType != 1)
            r.second = QStringLiteral("%1: %2  %3: %4  %5 %6  %7 %8  %9 %10")
                           .arg(QStringLiteral("Index"))
                           .arg(c.arrayIndex)
                           .arg(QStringLiteral("Bit #"))
                           .arg(c.bitNumber)
                           .arg(QStringLiteral("Application:"), c.applicationName, QStringLiteral("Project:"),
                                c.projectName, QStringLiteral("Drive:"), c.driveName);
        rows.push_back(std::move(r));
    }

    const QFontMetrics bodyMetrics = p.metrics(p.body);
    const QFontMetrics boldMetrics = p.metrics(p.bold);
    const int spacing = bodyMetrics.horizontalAdvance(QLatin1Char(' '));
    std::vector<int> widths;
    for (const QString& h : headings)
        widths.push_back(boldMetrics.horizontalAdvance(h));
    for (const Row& r : rows)
        for (qsizetype k = 0; k < r.cells.size(); ++k)
            widths[std::size_t(k)] =
                std::max(widths[std::size_t(k)], bodyMetrics.horizontalAdvance(r.cells[k]));
    // Each column is as wide as its widest heading (bold) or cell (body), plus a space on each
    // side. x has one more entry than there are columns, so x[k + 1] is the right edge of column
    // k.
    std::vector<int> x{p.left};
    for (const int w : widths)
        x.push_back(x.back() + w + 2 * spacing);

    const auto drawCells = [&](const QStringList& cells, const QFont& font) {
        p.painter.setFont(font);
        p.painter.setPen(Qt::black);
        for (qsizetype k = 0; k < cells.size(); ++k)
            p.painter.drawText(
                QRect(x[std::size_t(k)], p.y, x[std::size_t(k) + 1] - x[std::size_t(k)], p.line),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[k]);
    };
    drawCells(headings, p.bold);
    p.y += p.line;
    p.rule(p.y, 1);

    // Starts at the stored channel, which is 0 for a new state; negative values count as 0.
    for (std::size_t k = static_cast<std::size_t>(std::max(0, p.state.channel)); k < rows.size(); ++k) {
        const Row& r = rows[k];
        if (p.y + p.line > p.bottom)
            return false;
        drawCells(r.cells, p.body);
        // The trace's look: its colour (inverted on white paper) and, in line-style mode, its style.
        const QRect sample(x[lineColumn] + spacing, p.y + p.line / 4,
                           x[lineColumn + 1] - x[lineColumn] - 2 * spacing, p.line / 2);
        if (!m_invert)
            p.painter.fillRect(sample, ColourFromRef(chart.backColour));
        const CGraph& graph = p.digital ? m_view.digitalGraph() : m_view.analogGraph();
        const CGraphPlot* plot = graph.plot(r.id.number());
        QColor colour = ColourFromRef(engine.channel(r.id).colour);
        if (m_invert)
            colour = Inverted(colour);
        QPen pen(colour, p.unit);
        pen.setStyle(m_lineStyles && plot ? plot->lineStyle() : Qt::SolidLine);
        p.painter.setPen(pen);
        const int middle = sample.center().y();
        // Two lines two units apart give the sample a weight that stays visible at any resolution.
        p.painter.drawLine(sample.left(), middle - p.unit, sample.right(), middle - p.unit);
        p.painter.drawLine(sample.left(), middle + p.unit, sample.right(), middle + p.unit);
        p.y += p.line;
        if (!r.second.isEmpty()) {
            p.painter.setFont(p.body);
            p.painter.setPen(Qt::black);
            // The second line starts under the Parameter column and runs to the right margin.
            p.painter.drawText(QRect(x[2], p.y, p.right - x[2], p.line), Qt::AlignLeft | Qt::AlignVCenter,
                               r.second);
            p.y += p.line;
        }
    }
    p.y += p.line;
    return true;
}

bool CPrintScope::PrintCursors(Page& p)
{
    // Hidden cursors print nothing and count as fitted.
    if (!m_view.document().engine().chartData().cursorsVisible)
        return true;
    // Three lines of room are needed before starting: the heading, the rule and the first
    // readings.
    if (p.y + 3 * p.line > p.bottom)
        return false;
    const CursorReadouts r = p.digital ? m_view.digitalReadouts() : m_view.analogReadouts();
    const auto f = [](double v) { return QString::asprintf("%0.3f", v); };
    p.drawText(p.bold, QStringLiteral("Cursor Data"), p.line);
    p.rule(p.y, 1);
    // Period and amplitude are cursor 2 minus cursor 1 in X and in Y, each with three decimals.
    const QString text =
        QStringLiteral("Cursor 1:\tX=%1, Y=%2\nCursor 2:\tX=%3, Y=%4\nPeriod:\t\t%5 seconds\n"
                       "Amplitude:\t%6")
            .arg(f(r.x1), f(r.y1), f(r.x2), f(r.y2), f(r.x2 - r.x1), f(r.y2 - r.y1));
    p.drawColumns(text);
    return true;
}

void CPrintScope::PrintFooter(Page& p, int page)
{
    p.rule(p.bottom, 1);
    // The footer text starts five units below the rule, inside the space the Page constructor
    // reserved under bottom.
    const int at = p.bottom + 5 * p.unit;
    p.painter.setFont(p.body);
    p.painter.setPen(Qt::black);
    const QRect band(p.left, at, p.width(), p.line);
    // The date goes on the left and the page number on the right of the same band.
    p.painter.drawText(band, Qt::AlignLeft | Qt::AlignTop,
                       QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    p.painter.drawText(band, Qt::AlignRight | Qt::AlignTop,
                       QStringLiteral("Page") + QStringLiteral(" %1").arg(page));
}

bool IsColourPrinter(const QPrinter& printer)
{
    // A printer set to grayscale counts as not colour, whatever it supports.
    if (printer.colorMode() != QPrinter::Color)
        return false;
    // A file (PDF) has no driver to ask: it takes colour. A printer must support it too.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return true;
    const QList<QPrinter::ColorMode> modes = QPrinterInfo(printer).supportedColorModes();
    // An empty list means the driver reported no modes, and that counts as colour.
    return modes.isEmpty() || modes.contains(QPrinter::Color);
}

bool PrintScope(QPrinter& printer, CChartRecorderView& view, const QString& title,
                const PrintSettings& settings)
{
    CPrintScope printout(view, title, settings, IsColourPrinter(printer));
    return PrintPages(printer, printout);
}

bool PrintPages(QPrinter& printer, CPrintScope& printout)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 1; page <= CPrintScope::kPageCount; ++page) {
        // Each page after the first needs newPage; if it fails, printing stops with false.
        if (page > 1 && !printer.newPage())
            return false;
        // The painter's viewport serves as the page rectangle in device units.
        printout.PrintPage(painter, painter.viewport(), page);
    }
    // The result of end() is the result of the whole printout.
    return painter.end();
}
