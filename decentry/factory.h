#pragma once

#include <QObject>

// The library's factory, the root object a host loads it by: it names the class
// identifiers it serves in its metadata and creates their controls.
class VelquistFactory final : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.dornwick.Velquist.ControlFactory/1.0" FILE "velquist.json")

public:
    // A new control of `classId` (braces, any case) as a child of `parent`, which must
    // be a widget or null; null for a class this library does not serve.
    Q_INVOKABLE QObject* createControl(const QString& classId, QObject* parent) const;
};
