/*
 * While installed as the current prompt, holds messages back; on destruction it reinstalls the
 * earlier prompt and queues each held message for the event loop, to show through whichever prompt
 * is current then.
 */
#include "deferredmessages.h"

#include <QCoreApplication>
#include <QMetaObject>

DeferredMessages::DeferredMessages()
    : m_previous(&UserPrompt::current()), m_restore(UserPrompt::install(this))
{
}

DeferredMessages::~DeferredMessages()
{
    // Reinstalled first, so the queued calls cannot reach this object once it is destroyed.
    UserPrompt::install(m_restore);
    for (auto& [text, icon] : m_held)
        // Shown through whichever prompt is installed by then, which outlives this one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [text = text, icon = icon] { UserPrompt::current().message(text, icon); }, Qt::QueuedConnection);
}

void DeferredMessages::message(const QString& text, Icon icon)
{
    m_held.emplace_back(text, icon);
}
