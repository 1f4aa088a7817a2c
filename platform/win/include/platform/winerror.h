// On the host platform the platform layer is the platform's own headers.
#pragma once

#include "platform/win/sdk.h"
