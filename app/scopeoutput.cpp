#include "scopeoutput.h"

#include "childframe.h"
#include "mainframe.h"

#include "output/copyimage.h"
#include "output/printscope.h"
#include "view/chartrecorderview.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

CScopeOutput::CScopeOutput(CMainFrame& frame, QString userFolder)
    : QObject(&frame), m_frame(frame), m_userFolder(std::move(userFolder))
{
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &m_frame);
        return dialog.exec() == QDialog::Accepted;
    };
    runPreview = [](QPrintPreviewDialog& dialog) { dialog.exec(); };
}

namespace {

// A printer for the scope: colour unless the user picks otherwise, the job named after it.
void PrepareFor(QPrinter& printer, const CChildFrame& scope)
{
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(scope.title());
}

} // namespace

void CScopeOutput::Print()
{
    CChildFrame* scope = m_frame.activeScope();
    if (!scope)
        return;
    QPrinter printer(QPrinter::HighResolution);
    PrepareFor(printer, *scope);
    if (!choosePrinter(printer))
        return;
    PrintScope(printer, *scope->view(), scope->title(), PrintSettings::Read());
}

void CScopeOutput::PrintPreview()
{
    CChildFrame* scope = m_frame.activeScope();
    if (!scope)
        return;
    QPrinter printer(QPrinter::HighResolution);
    PrepareFor(printer, *scope);
    QPrintPreviewDialog dialog(&printer, &m_frame);
    // One printout while the printer stays as it is: its pages are drawn again as they were
    // whenever the dialog repaints; another printer (colour or not) lays them out anew.
    std::unique_ptr<CPrintScope> printout;
    bool printoutColour = false;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        const bool colour = IsColourPrinter(*target);
        if (!printout || colour != printoutColour)
            printout =
                std::make_unique<CPrintScope>(*scope->view(), scope->title(), PrintSettings::Read(), colour);
        printoutColour = colour;
        PrintPages(*target, *printout);
    });
    runPreview(dialog);
}

void CScopeOutput::CopyGraphImage()
{
    CChildFrame* scope = m_frame.activeScope();
    if (!scope)
        return;
    CCopyImage dialog(&m_frame);
    const int choice = dialog.exec();
    if (choice == CCopyImage::kCancelled)
        return;
    const bool digital = choice == CCopyImage::kDigital;
    CChartRecorderView& view = *scope->view();
    ::CopyGraphImage(digital ? view.digitalGraph() : view.analogGraph(), digital, m_userFolder);
}
