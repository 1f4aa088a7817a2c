// STARTDOCPOST: the job reported to the document monitor.
#include <string>

#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/docevent/printtime/pageguardjob.h"

namespace Qvpf {

bool CDocEvent::IsPageguardAllowed() {
  std::string pdl;
  return !(jobInfo_.GetStringA(kJobTypeName) == "Form" && SUCCEEDED(model_.GetOptionString("PDLKind", pdl)) &&
           pdl == "PCL");
}

void CDocEvent::RunPageguard() {
  if (!HasDescriptionFlag(&model_, "CapSupport_PAGEWATCH")) return;
  // The probe: is the client installed and willing at all?
  PageguardHandle probe = InitPageguardClient(0);
  if (probe == nullptr) return;
  ReleasePageguardClient(probe);
  if (!IsPageguardAllowed()) return;
  std::string use;
  if (FAILED(model_.GetOptionString("UseDocumentMonitor", use)) || use != "On") return;
  CPageguardJob job;
  if (job.Open(&jobInfo_, &model_) && job.IsOpen() && job.Send()) PageguardExec(job.Handle());
  job.Close();
}

}  // namespace Qvpf
