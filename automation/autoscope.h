#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

class AutoScopeHost;
class CChartRecorderDoc;

// The automation object: other programs read how the active scope's analog channels are
// bound, bind drive objects to them, and read or set the timebase, through D-Bus
// ("Varnesk.AutoScope" at "/AutoScope"; the adaptor is generated from
// Varnesk.AutoScope.xml). Every member works on the scope active at the time of the call and
// edits it through the scope model's commands, as the panels do. It keeps nothing of a
// scope, only the text of its last error.
class CAutoScope : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_PROPERTY(int Timebase READ Timebase WRITE setTimebase)
    Q_PROPERTY(int SampleRate READ SampleRate WRITE setSampleRate)
    Q_PROPERTY(QString LastErrorString READ LastErrorString WRITE setLastErrorString)

public:
    explicit CAutoScope(AutoScopeHost& host, QObject* parent = nullptr);

    // StartTrace's result bits; 0 is success.
    enum TraceBit : qint16
    {
        kBadNodeAddress = 1,
        kBadObjectType = 16,
        kBadMenuOrParameter = 32,
        kBadArrayIndex = 64,
        kBadBitNumber = 128,
        kNoFreeChannel = 256,
        kAlreadyMonitored = 512,
        kChannelRefused = 2048, // a channel number outside 0..8, or a bind the scope refused
        kNoApplication = 4096,
        kNoProject = 8192,
        kNoDrive = 16384
    };
    static const QString kNodeAddressText;
    static const QString kObjectDefinitionText;
    static const QString kNoFreeChannelsText;
    static const QString kAlreadyMonitoredText;
    static const QString kObjectTextText;

    // Properties: ms, -1 without a scope. A write moves the timebase panel's knob.
    int Timebase();
    void setTimebase(int ms);
    int SampleRate();
    void setSampleRate(int ms);
    QString LastErrorString();
    void setLastErrorString(const QString&) {} // read only in effect

public slots:
    QString ReadNodeID(qint16 channel);
    int ReadChannel(const QString& nodeAddress);
    qint16 ReadNoFreeChannels();
    QString ReadParameterInfo(qint16 channel);
    qint16 StartTrace(const QString& nodeAddress, const QString& description, qint16 objectType, qint16 menu,
                      qint16 parameter, qint16 arrayIndex, qint16 bitNumber, const QString& application,
                      const QString& project, const QString& drive, qint16 channel);
    void ShowParameters();

signals:
    // A program called a member over D-Bus: `client` is its unique bus name.
    void clientCalled(const QString& client);

private:
    // Each member starts here: the calling program is announced and the active scope found.
    CChartRecorderDoc* begin();
    // The checks of the request's fields, as result bits.
    static qint16 DefinitionBits(const QString& nodeAddress, qint16 objectType, qint16 menu, qint16 parameter,
                                 qint16 arrayIndex, qint16 bitNumber, const QString& application,
                                 const QString& project, const QString& drive);
    // The text of the first error among `bits`, in the fixed order; empty for none.
    static QString ErrorText(qint16 bits);

    AutoScopeHost& m_host;
    QString m_lastError;
};
