#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

class QObject;

// Finds component plugins in Folders::pluginFolder() and creates them by class
// identifier, the way the program creates its outside components. A plugin names
// the class identifiers it serves in its metadata: {"classIds": ["{...}", ...]}.
namespace ComponentFactory {

struct PluginInfo
{
    QString fileName;     // absolute path of the plugin library
    QJsonObject metaData; // the plugin's own metadata object
};

// Every loadable plugin in the plugin folder, in the folder's name order.
std::vector<PluginInfo> plugins();

// The root object of the plugin that serves `classId` (braces, any case); the
// plugin stays loaded for the life of the process. nullptr when none serves it.
QObject* instance(const QString& classId);

// A new control of `classId` made by the factory of the plugin that serves it (its
// invokable createControl(QString classId, QObject* parent)), as a child of `parent`
// (a widget, or null). nullptr when no plugin serves it or the factory refuses.
QObject* createControl(const QString& classId, QObject* parent);

} // namespace ComponentFactory
