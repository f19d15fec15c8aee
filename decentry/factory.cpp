/*
 * Creates a DecText for a host that asks by class identifier.
 */
#include "factory.h"

#include "velquist/dectext.h"

QObject* VelquistFactory::createControl(const QString& classId, QObject* parent) const
{
    if (classId.compare(QLatin1String(DecText::ClassId), Qt::CaseInsensitive) != 0)
        return nullptr;
    // A parent that is not a widget is refused, because the cast below is only valid for a widget
    // or null.
    if (parent && !parent->isWidgetType())
        return nullptr;
    return new DecText(static_cast<QWidget*>(parent));
}
