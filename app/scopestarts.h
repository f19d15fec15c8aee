#pragma once

#include <QObject>

class CMainFrame;
class CQRLabApp;

// How a scope begins at the user's hand: the New command with its dialog, and the start-up
// dialog's choice carried out.
class CScopeStarts : public QObject
{
    Q_OBJECT

public:
    CScopeStarts(CQRLabApp& app, CMainFrame& frame);

    // The New command: a recording in the active scope is asked about first (Cancel ends
    // the command), then the new-scope dialog; on OK the active scope goes and a new one
    // takes the dialog's settings. True when a new scope was made.
    bool NewScope();
    // The start-up dialog, then what it chose: an existing file, a new single-channel scope,
    // the multiple selection, a preset, or the Open dialog.
    void RunStartupDialog();

private:
    CQRLabApp& m_app;
    CMainFrame& m_frame;
};
