#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// One running program per user takes the files the desktop opens with it: a second start
// with a file hands the path over the session bus ("Varnesk.Instance") and ends, and the
// running program opens it once it is free to (started up, no dialog waiting for an answer).
class InstanceHandover : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Varnesk.Instance")

public:
    static constexpr const char* kService = "Varnesk.Instance";
    static constexpr const char* kObjectPath = "/Instance";

    // `open` opens one file as File > Open does; `ready` says whether the program may now.
    InstanceHandover(std::function<void(const QString&)> open, std::function<bool()> ready,
                     QObject* parent = nullptr);
    ~InstanceHandover() override;

    // Takes the name on the session bus; false (and nothing is taken) without a bus or
    // when another program holds it.
    bool Register();

    // The second start's side: hands `path` (made absolute) to the running program. Empty
    // when it was taken; otherwise why not, for the user.
    static QString HandOver(const QString& path);

    QStringList pending() const { return m_pending; }

public slots:
    // A file handed over: kept until the program is free to open it. Always true.
    Q_SCRIPTABLE bool Open(const QString& path);

private:
    void OpenPending();

    std::function<void(const QString&)> m_open;
    std::function<bool()> m_ready;
    QStringList m_pending;
    QTimer m_retry;
    bool m_registered = false;
};
