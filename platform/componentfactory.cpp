/*
 * Scans the plugin folder for libraries that carry Qt plugin metadata and matches a class
 * identifier against each plugin's classIds list. The matching plugin is loaded and kept loaded,
 * so its root object can create controls through a named invokable method.
 */
#include "componentfactory.h"

#include "folders.h"

#include <QDir>
#include <QJsonArray>
#include <QLibrary>
#include <QPluginLoader>

#include <map>
#include <memory>

namespace ComponentFactory {

std::vector<PluginInfo> plugins()
{
    std::vector<PluginInfo> out;
    const QDir dir(Folders::pluginFolder());
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // Files without plugin metadata are skipped. Each call scans the folder again.
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        if (!QLibrary::isLibrary(path))
            continue;
        QPluginLoader loader(path);
        const QJsonObject meta = loader.metaData();
        if (meta.isEmpty())
            continue;
        out.push_back(PluginInfo{path, meta.value(QStringLiteral("MetaData")).toObject()});
    }
    return out;
}

QObject* instance(const QString& classId)
{
    // Loaded plugins stay loaded: the objects they create live as long as the process.
    static std::map<QString, std::unique_ptr<QPluginLoader>> loaders;
    for (const PluginInfo& info : plugins()) {
        const QJsonArray ids = info.metaData.value(QStringLiteral("classIds")).toArray();
        for (const auto& id : ids) {
            if (id.toString().compare(classId, Qt::CaseInsensitive) != 0)
                continue;
            auto& loader = loaders[info.fileName];
            if (!loader)
                loader = std::make_unique<QPluginLoader>(info.fileName);
            // A plugin whose root object fails to load does not end the search: later identifiers
            // and plugins are still tried.
            if (QObject* root = loader->instance())
                return root;
        }
    }
    return nullptr;
}

QObject* createControl(const QString& classId, QObject* parent)
{
    QObject* factory = instance(classId);
    QObject* control = nullptr;
    // If the factory has no matching invokable method, the call fails and the control stays null.
    if (factory)
        QMetaObject::invokeMethod(factory, "createControl", Qt::DirectConnection,
                                  Q_RETURN_ARG(QObject*, control), Q_ARG(QString, classId),
                                  Q_ARG(QObject*, parent));
    return control;
}

} // namespace ComponentFactory
