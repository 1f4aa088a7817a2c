// The platform layer: everything the plug-ins call of the operating system.
// Plug-in code includes this header alone and links the `platform` target.
#pragma once

#include "platform/wintypes.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"
#include "platform/winstring.h"
#include "platform/wincom.h"
#include "platform/winfile.h"
#include "platform/winprofile.h"
#include "platform/winsync.h"
#include "platform/winsys.h"
#include "platform/winreg.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "platform/winsplp.h"
#include "platform/winuser.h"
#include "platform/commctrl.h"
#include "platform/prcomoem.h"
#include "platform/compstui.h"
#include "platform/winshell.h"
#include "platform/htmlhelp.h"
#include "platform/commdlg.h"
