#pragma once

#include "waitfor.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

// A private X display (Xvfb) for driving the real program with X events: xdotool clicks
// and keys, whole-screen pictures, and the program's widget map ("--widget-map FILE") to
// know where its controls are.
namespace testsupport {

class XSession
{
public:
    XSession()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // The server picks a free display and writes its number. The screen is a laptop's
        // unless VARNESK_XVFB_SCREEN asks for another ("1024x768").
        const QString screen = qEnvironmentVariable("VARNESK_XVFB_SCREEN", QStringLiteral("1366x768"));
        const QStringList sides = screen.split(QLatin1Char('x'));
        if (sides.size() == 2)
            m_screenSize = QSize(sides[0].toInt(), sides[1].toInt());
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), screen + QStringLiteral("x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!waitFor([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
                     20000))
            return;
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XSession()
    {
        for (QProcess* p : {&m_program, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return !m_display.isEmpty(); }
    QSize screenSize() const { return m_screenSize; }
    const QString& display() const { return m_display; }

    // Starts `program` on the display, writing its widget map to `mapFile`.
    void startProgram(const QString& program, QStringList arguments, QProcessEnvironment env,
                      const QString& mapFile)
    {
        m_mapFile = mapFile;
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arguments << QStringLiteral("--widget-map") << mapFile;
        m_program.start(program, arguments);
    }
    QProcess& program() { return m_program; }

    // A fresh widget map: the old one is removed and the program writes the next.
    QJsonObject widgetMap(int timeoutMs = 30000)
    {
        QFile::remove(m_mapFile);
        QJsonObject map;
        waitFor(
            [&] {
                QFile f(m_mapFile);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                map = QJsonDocument::fromJson(f.readAll()).object();
                return !map.isEmpty();
            },
            timeoutMs);
        return map;
    }
    static QRect rectOf(const QJsonObject& map, const QString& key)
    {
        const QJsonValue rect = map.value(key).toObject().value(QStringLiteral("rect"));
        return QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    }
    static QString textOf(const QJsonObject& map, const QString& key)
    {
        return map.value(key).toObject().value(QStringLiteral("text")).toString();
    }
    // False for a widget that is greyed, and for one the map does not hold.
    static bool enabledOf(const QJsonObject& map, const QString& key)
    {
        return map.value(key).toObject().value(QStringLiteral("enabled")).toBool();
    }

    // xdotool with these arguments on the display; true when it succeeded.
    bool xdotool(const QStringList& arguments) { return xdotoolOutput(arguments).has_value(); }
    // The same, with what it printed (a window id, ...) trimmed; nothing when it failed.
    std::optional<QString> xdotoolOutput(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    bool click(const QPoint& at)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }

    // The whole screen as X shows it.
    QImage screenshot(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                           QStringLiteral("root"), path});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QImage(path);
    }

private:
    QProcess m_server;
    QProcess m_program;
    QString m_display;
    QString m_mapFile;
    QSize m_screenSize;
};

} // namespace testsupport
