#pragma once

#include <QDialog>
#include <QString>

class CGraph;

// "Copy  Graph Image to Clipboard": asks which of the scope's graphs to copy.
class CCopyImage : public QDialog
{
    Q_OBJECT

public:
    // The dialog's results.
    enum Choice
    {
        kCancelled = 0,
        kAnalog = 1,
        kDigital = 2
    };
    static const char* const kTitle;
    static const char* const kText;

    explicit CCopyImage(QWidget* parent = nullptr);
};

// The graph's picture for reports: written over the metafile in `userFolder` ("tanalog.wmf"
// or "tdigital.wmf", an enhanced metafile), and put on the emptied clipboard as SVG, PNG and
// EMF. A clipboard that refuses it, or a file that cannot be written, is said to the user;
// false then.
bool CopyGraphImage(const CGraph& graph, bool digital, const QString& userFolder);

// The metafile's name and the description stored in it, by graph.
QString GraphImageFileName(bool digital);
QString GraphImageDescription(bool digital);

inline constexpr const char* kCopyImageFailedText = "Error copying graph image to clipboard.";
