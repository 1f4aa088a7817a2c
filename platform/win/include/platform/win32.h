// On the host platform the platform layer is the platform's own headers,
// with the printer-driver plug-in interfaces, which the toolchain lacks.
#pragma once

#include "platform/prcomoem.h"
#include "platform/layout.h"
#include "platform/win/sdk.h"
