#pragma once

#include "platform/winerror.h"

// Closes any kernel object's handle (file, find, event, mutex, ...).
BOOL CloseHandle(HANDLE hObject);
