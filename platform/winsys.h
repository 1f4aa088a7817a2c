#pragma once

#include "platform/winerror.h"
