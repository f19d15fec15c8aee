/*
 * Checks a node by reading parameter kMenu.kParameter through a temporary server user. StartCheck
 * registers the user and queues the read, PollCheck picks up the reply, and finish frees the user
 * and records the result.
 */
#include "nodecheck.h"

#include "drive/commsresult.h"

NodeCheck::NodeCheck(ICommsServer& server) : m_server(server) {}

NodeCheck::~NodeCheck()
{
    if (m_user > 0)
        m_server.DeleteUser(m_user);
}

void NodeCheck::finish(std::int32_t result)
{
    if (m_user > 0)
        m_server.DeleteUser(m_user);
    m_user = 0;
    m_result = result;
    m_done = true;
}

void NodeCheck::StartCheck(const QString& nodeAddress)
{
    // A user left over from an earlier check is freed before a new one is registered.
    finish(0);
    m_done = false;
    m_user = m_server.RegisterUser(1, 0, 0, QStringLiteral("NodeCheck"));
    // A failed registration or a refused queue ends the check at once with result 0.
    if (m_user <= 0) {
        m_user = 0;
        finish(0);
        return;
    }
    ObjectRecord record;
    record.objectType = 1;
    record.menu = kMenu;
    record.parameter = kParameter;
    if (m_server.QueueRead(m_user, nodeAddress, record) != 0)
        finish(0);
}

void NodeCheck::PollCheck(std::int32_t& result, bool& done)
{
    if (!m_done) {
        std::int32_t kind = 0;
        std::int32_t status = 0;
        if (m_server.PollReply(m_user, kind, status)) {
            // Any answer of the drive, a refusal or "busy" included, shows the node is there.
            finish(kind == ReplyKind::ReadDone && DriveAnswered(status) ? 1 : 0);
        }
    }
    // While the check is still pending, the caller gets result 0 and done false.
    result = m_done ? m_result : 0;
    done = m_done;
}
