#pragma once

#include "commsserver.h"

// Checks that a node answers over the server's current protocol by reading one of its
// parameters as a user of its own.
class NodeCheck final : public INodeCheck
{
public:
    // The parameter read: the option-module priority setting, present on every drive.
    static constexpr std::int32_t kMenu = 11;
    static constexpr std::int32_t kParameter = 37;

    explicit NodeCheck(ICommsServer& server);
    ~NodeCheck() override;

    void StartCheck(const QString& nodeAddress) override;
    // Result 1 when the node answered, even if only to say the parameter does not
    // exist; 0 when it did not answer or the protocol is not available.
    void PollCheck(std::int32_t& result, bool& done) override;

private:
    void finish(std::int32_t result);

    ICommsServer& m_server;
    std::int32_t m_user = 0;
    bool m_done = true;
    std::int32_t m_result = 0;
};
