// The consistency rules between the public DEVMODE fields that applications
// set directly (dmFields, paper, source, TrueType handling, colour, ICM,
// collation, scale) and the plug-in's own features, and the three moments at
// which they run: a property sheet's commit (the DEVMODE follows the
// features), a display's first data initialisation for a sheet an
// application opened (the features follow the DEVMODE), and the end of every
// devmode merge (the devmode handler).
//
// Every rule reads and writes by feature name through a CModifyDevmode: the
// device-model manager (commit, display) or the light devmode access of the
// merged devmodes (merge). No rule touches DEVMODE bytes itself. The rules
// keep no state and take no lock; each failure is a false result, the rules
// of a sequence all run, and nothing is rolled back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {

class CDMLiteAccess;
class IDeviceModelMgr;

class CModifyDevmode {
 public:
  CModifyDevmode(IDeviceModelMgr* manager, CDMLiteAccess* access) : m_manager(manager), m_access(access) {}
  virtual ~CModifyDevmode() = default;

  IDeviceModelMgr* Manager() const { return m_manager; }
  CDMLiteAccess* Access() const { return m_access; }

 private:
  IDeviceModelMgr* m_manager;
  CDMLiteAccess* m_access;
};

// The four accesses: the manager when there is one, else the light access,
// else E_FAIL. The names pass as views: the light access, which the merge
// path uses, reads them without copying.
HRESULT GetFeatureValueDual(CModifyDevmode& context, std::string_view feature, std::string& option);
HRESULT GetFeatureIntDual(CModifyDevmode& context, std::string_view feature, int32_t& value);
HRESULT SetFeatureValueDual(CModifyDevmode& context, std::string_view feature, const std::string& option);
HRESULT SetFeatureIntDual(CModifyDevmode& context, std::string_view feature, int32_t value);

// The rules.
bool NormalizeTrueTypeOption(CModifyDevmode& context, const std::string& name);
bool NormalizeDefaultSource(CModifyDevmode& context, const std::string& name);
bool NormalizeIcmSettings(CModifyDevmode& context);
bool NormalizeColorSettings(CModifyDevmode& context);
bool SyncColorSettings(CModifyDevmode& context);
bool NormalizeApplicationZoom(CModifyDevmode& context);
// `coreHelper` null: "MetafileSpool" of the context; otherwise the core's
// "%MetafileSpooling" of the light access's public DEVMODE.
bool NormalizeCollateSettings(CModifyDevmode& context, IPrintCoreHelper* coreHelper);
bool NormalizePaperFields(CModifyDevmode& context);
bool NormalizePaperSize(CModifyDevmode& context);
bool NormalizeCustomPaperSize(CModifyDevmode& context);
bool NormalizePaperFromDmPaperSize(CModifyDevmode& context);
// The first "PaperSize" option whose "FormID" is the paper code and whose
// "PaperDimension" matches the DEVMODE's dimensions (tenths of a millimetre).
bool MapFormIdToPaper(CModifyDevmode& context, int32_t paperCode, std::string& option);

// The entry points. The merge sequence runs by the core in use: Unidrv the
// ICM, zoom and colour rules, PostScript the zoom and collation rules (with
// the core helper), no core nothing.
bool NormalizeCommittedSettings(CModifyDevmode& context);
bool NormalizeSettingsOnApply(CModifyDevmode& context);
bool NormalizeAfterMerge(CModifyDevmode& context, IPrintCoreHelper* coreHelper);

// "FormID" text as a paper code: decimal digits only, at most 32 bits; any
// other text (empty, a sign, a letter, too many digits) counts as 0.
DWORD ParseFormIdValue(const char* text);

}  // namespace Qvpf
