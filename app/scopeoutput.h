#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CMainFrame;
class QPrinter;
class QPrintPreviewDialog;

// The active scope on paper and on the clipboard: Print, Print Preview and Copy graph image.
class CScopeOutput : public QObject
{
    Q_OBJECT

public:
    // `userFolder`: where the graph's metafile is left for reports.
    CScopeOutput(CMainFrame& frame, QString userFolder);

    void Print();
    void PrintPreview();
    void CopyGraphImage();

    // How the user picks the printer (the print dialog) and looks at the preview (its dialog
    // run); tests put their own hands here.
    std::function<bool(QPrinter&)> choosePrinter;
    std::function<void(QPrintPreviewDialog&)> runPreview;

private:
    CMainFrame& m_frame;
    QString m_userFolder;
};
