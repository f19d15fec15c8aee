#pragma once

// ObjectRecord is defined once, beside the comms server's contract that carries it.
#include "components/commsserver/objectrecord.h"
