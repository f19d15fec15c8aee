/*
 * Finds the comms server plugin's root objects by class identifier through the component factory
 * and hands out the shared server, node checks and settings dialogs. A server that is not found
 * gives nullptr, while a node check or dialog that is not found throws ComError.
 */
#include "comerror.h"
#include "commsserver.h"
#include "platform/componentfactory.h"

namespace {

ICommsServerProvider* provider(const char* classId)
{
    // qobject_cast yields nullptr both when the factory returns no object and when the object
    // lacks the interface, so both cases read as not registered.
    return qobject_cast<ICommsServerProvider*>(ComponentFactory::instance(QString::fromLatin1(classId)));
}

ICommsServerProvider* requiredProvider(const char* classId)
{
    ICommsServerProvider* p = provider(classId);
    if (!p)
        throw ComError(kHresultClassNotRegistered, std::string("Class not registered: ") + classId);
    return p;
}

} // namespace

namespace CommsComponents {

ICommsServer* createServer()
{
    ICommsServerProvider* p = provider(CommsServerIds::kServerClassId);
    return p ? p->server() : nullptr;
}

std::unique_ptr<INodeCheck> createNodeCheck()
{
    return requiredProvider(CommsServerIds::kNodeCheckClassId)->createNodeCheck();
}

std::unique_ptr<ICommsSettingsDialog> createSettingsDialog()
{
    return requiredProvider(CommsServerIds::kSettingsDialogClassId)->createSettingsDialog();
}

} // namespace CommsComponents
