#include "platform/wstring.h"
#include "ui/watermark/editor/button_openselectbitmap.h"

#include <atomic>

#include "framework/datamgr/idatamgr.h"
#include "ui/watermark/wmsettings.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/filedlgsupport.h"
#include "ui/watermark/editor/dlgeditwatermark.h"

namespace Qvpf {
namespace {

// Hide read-only, path and file must exist, no read-only return, no
// network button, long names.
constexpr DWORD kBitmapFlags = 0x229804;
constexpr UINT kFilterName = 41137;
constexpr UINT kFilterPattern = 41138;
constexpr UINT kFallbackFolder = 41140;

std::atomic<bool> g_ignoreNextMouse{false};

}  // namespace

void SetIgnoreNextPreviewMouse(bool raised) { g_ignoreNextMouse = raised; }
bool IsIgnoreNextPreviewMouse() { return g_ignoreNextMouse; }

LRESULT CButton_OpenSelectBitmap::OnCommand(CMsgInfo& message) {
  const LRESULT handled = CButton_WatermarkChooser::OnCommand(message);
  // The click that closed the file dialog reaches the preview below it.
  if (handled != 0) SetIgnoreNextPreviewMouse(true);
  return handled;
}

void CButton_OpenSelectBitmap::Choose() {
  CCommOpenFileDlg dialog(m_dialog, m_dataMgr);
  // The resource texts are the filter as they stand: nothing in them is
  // read as a format.
  dialog.AddFilter(WatermarkString(m_dataMgr, kFilterName), WatermarkString(m_dataMgr, kFilterPattern));
  WString folder = CurrentDirectory();
  if (folder.empty()) folder = WatermarkString(m_dataMgr, kFallbackFolder);
  dialog.SetInitialDir(folder);
  dialog.SetFlags(kBitmapFlags);
  WString chosenFolder;
  WString fileName;
  if (dialog.Show(chosenFolder, fileName)) WriteWideSetting(m_dataMgr, "wmBitmap", chosenFolder + fileName);
}

}  // namespace Qvpf
