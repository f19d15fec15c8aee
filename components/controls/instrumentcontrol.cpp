/*
 * Sends focus, enabled and font changes of every instrument control to a repaint, a re-measure or
 * interrupt(), and then hands each event on to QWidget.
 */
#include "instrumentcontrol.h"

#include <QEvent>

void CInstrumentControl::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void CInstrumentControl::focusOutEvent(QFocusEvent* event)
{
    interrupt(Interruption::FocusLost);
    update();
    QWidget::focusOutEvent(event);
}

void CInstrumentControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    if (event->type() == QEvent::EnabledChange)
        interrupt(Interruption::Disabled);
    update();
    QWidget::changeEvent(event);
}
