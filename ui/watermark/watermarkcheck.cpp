#include "ui/watermark/watermarkcheck.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

WString WatermarkMessageModule(IDataMgr* dataMgr) {
  WString module;
  if (dataMgr == nullptr || !dataMgr->QueryResourceOption("String", module)) module.clear();
  return module;
}

void CheckCurrentWatermark(IDataMgr* dataMgr, HWND owner) {
  CWaterMarkList* list = CWaterMarkList::GetInstance(dataMgr);
  if (list == nullptr) return;
  WString name;
  if (FAILED(dataMgr->GetOptionWide("wmName", name)) || name.empty()) return;
  const WString module = WatermarkMessageModule(dataMgr);
  if (!list->Contains(name)) {
    // A watermark that a favorite or an application put into the settings.
    // It is told as added only once the store took it: a name the store
    // cannot key (too long) is told as not added and dropped, as for a full
    // list, rather than reported added and lost.
    CCstMessage_32 message(dataMgr, module, owner);
    if (list->GetCount() < list->GetCapacity(dataMgr) && list->SaveWatermark(dataMgr, name) == S_OK) {
      message.ShowWithArgs(4063, 4064);
    } else {
      message.ShowWithArgs(4065, 4066);
      list->LoadWatermark(dataMgr, WSTR(""));
    }
    return;
  }
  if (list->IsModified(dataMgr)) {
    CCstMessage_31 message(dataMgr, module, owner);
    const int answer = message.Show();
    list->SyncCurrentWatermark(dataMgr, answer != IDOK);
  }
}

void InitWatermarkPreviewSettings(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  std::vector<std::string> colour;
  if (SUCCEEDED(dataMgr->GetFeatureAttributeList("wmPreviewInColor", "DefaultOption", colour)) && !colour.empty())
    dataMgr->SetOptionString("wmPreviewInColor", colour.front());
  CopyPaperToWatermarkPreview(dataMgr);
}

void CopyPaperToWatermarkPreview(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  std::string value;
  if (SUCCEEDED(dataMgr->GetOptionString("PaperSize", value))) dataMgr->SetOptionString("wmPreviewPaperSize", value);
  if (SUCCEEDED(dataMgr->GetOptionString("Orientation", value))) dataMgr->SetOptionString("wmPreviewOrientation", value);
}

}  // namespace Qvpf
