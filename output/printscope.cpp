#include "printscope.h"

#include "platform/settingsstore.h"
#include "view/chartrecorderview.h"

#include <QPainter>
#include <QPrinter>

struct CPrintScope::PageState
{
};

PrintSettings PrintSettings::Read()
{
    return {};
}

CPrintScope::CPrintScope(CChartRecorderView& view, QString title, PrintSettings settings, bool colourPrinter)
    : m_view(view), m_title(std::move(title)), m_settings(settings)
{
    Q_UNUSED(colourPrinter);
}

CPrintScope::~CPrintScope() = default;

void CPrintScope::PrintPage(QPainter& painter, const QRect& pageRect, int page)
{
    Q_UNUSED(painter);
    Q_UNUSED(pageRect);
    Q_UNUSED(page);
}

bool IsColourPrinter(const QPrinter& printer)
{
    return printer.colorMode() == QPrinter::Color;
}

bool PrintScope(QPrinter& printer, CChartRecorderView& view, const QString& title,
                const PrintSettings& settings)
{
    CPrintScope printout(view, title, settings, IsColourPrinter(printer));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 1; page <= CPrintScope::kPageCount; ++page) {
        if (page > 1)
            printer.newPage();
        printout.PrintPage(painter, painter.viewport(), page);
    }
    return painter.end();
}
