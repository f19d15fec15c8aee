// The constructor that finds the server through its plugin lives apart, so that code
// handing CComms a server of its own does not need the plugin client.
#include "comms.h"

#include "components/commsserver/commsserver.h"

CComms::CComms() : CComms(CommsComponents::createServer()) {}
