/*
 * Stub answers: no method here touches its window argument, the printer or the manager.
 */
#include "ui/system/vsbhandler.h"

namespace Qvpf {

bool CVsbHandler::IsInteractionEnabled() { return false; }

int CVsbHandler::OpenSettings(HWND /*owner*/) { return 2; }

int CVsbHandler::CheckSettings(HWND /*owner*/) { return -1; }

bool CVsbHandler::Prepare() { return false; }

}  // namespace Qvpf
