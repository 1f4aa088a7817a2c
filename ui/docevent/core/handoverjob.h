// The hand-over job: when the document events run in the 32-bit
// application print host and the main job is rendered later or elsewhere,
// and the job-information file may not be written from here, a second
// spool job of the same printer carries the render data to a renderer,
// which writes the main job's job-information file.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace Qvpf {

struct HandOverRequest {
  HANDLE printer = nullptr;
  int kind = 0;
  DWORD mainJobId = 0;
  std::vector<BYTE> devmode;
};

// The whole job: the DC, the two escapes, then EndPage, EndDoc and
// DeleteDC. E_FAIL when any step fails.
HRESULT RunHandOverJob(const HandOverRequest& request, DWORD size, const BYTE* data);
// A DC of the printer with the devmode marked for the hand-over, its
// document ("emf", priority 99) and page started; null on failure.
HDC CreateHandOverDC(HANDLE printer, const std::vector<BYTE>& devmode, int kind);
// Sets "DocEventCreateJobType" = 1 in the devmode's private section.
HRESULT MarkHandOverDevmode(HANDLE printer, std::vector<BYTE>& devmode, int kind);
HRESULT SendHandOverEscapes(HANDLE printer, HDC hdc, DWORD mainJobId, DWORD size, const BYTE* data);

}  // namespace Qvpf
