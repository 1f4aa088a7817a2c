// Small questions about the current settings, the device description and
// the process: the code page of the description's texts, watermark and
// header/footer use, global capabilities, the feature that carries the
// bidirectional tray information, whether a change is allowed on a
// customized driver, the model identifier, and a few process and text
// helpers.
#pragma once

#include <cstdint>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/devicedescription.h"
#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"

namespace Qvpf {

// The first "*CodePage:" value (its leading decimal digits) of the current
// "pfsst_FeatureSet" option; the ANSI code page when there is none.
UINT GetFeatureSetCodePage(IDeviceModelMgr* manager);

// Sets each pair of a block "feature" NUL "option" NUL ... of `size` bytes;
// an empty feature name ends the block. A pair whose texts run past the
// block is not set. The result of each set is ignored.
void ApplyFeatureOptionPairs(IDeviceModelMgr* manager, DWORD size, const BYTE* bytes);

// The first of "%TMP%\" and "%TEMP%\" that expands; false when neither
// does (`path` then must not be used).
bool GetUserTempDirectory(WString& path);

// The byte size of a "*DataType:" text ("DWORD" 4, "STR(33)" 66); 0 for an
// unknown type or a text of more than 63 characters.
DWORD GetDataTypeByteSize(const std::string& dataType);

bool HasWatermarkName(IDeviceModelMgr* manager);
bool IsHeaderFooterEnabled(IDeviceModelMgr* manager);
// The global keyword (for example "*CapSupport_Xxx:") reads "True".
bool IsGlobalAttributeTrue(IDeviceModelMgr* manager, const std::string& keyword);
bool MatchesCurrentOption(IDataMgr* data, const std::string& feature, const std::string& option);
// "GetTrayInfomation" for the feature sets "QV" and "YRT",
// "BiDirectionalCommunication" for "KD"; E_FAIL otherwise (name unchanged).
HRESULT GetBidiFeatureName(IDataMgr* data, std::string& name);
bool IsWarningDisplayEnabled(IDeviceModelMgr* manager);

// The image name of a command line: its first argument (split as the shell
// splits the program name: a quoted name runs to the next quote, no
// escapes), from after its last
// '\'. False for an empty command line or an empty first argument.
bool ImageNameFromCommandLine(const WString& commandLine, WString& name);
// "splwow64" or "splwow64.exe", compared without regard to case.
bool IsSplwow64ImageName(const WString& name);
// The process's image name: the first argument of its command line
// (CommandLineToArgvW of GetCommandLineW) from after its last '\'. False
// when the command line cannot be had or split.
bool GetProcessImageName(WString& name);
// Whether the process is the 32-bit application print host: its image
// name is "splwow64" or "splwow64.exe", without regard to case.
bool IsRunningInSplwow64();

// The machine's "DefaultUserName" of the Winlogon key; false when it is
// missing, empty or longer than 256 bytes.
bool GetWinlogonDefaultUserName(WString& name);

// Whether applying (feature, option) from a settings set keeps the locked
// customized defaults of a customized driver.
bool IsChangeAllowedByCustomization(IDataMgr* data, const std::string& feature, const std::string& option);

// The first top-level "*ModelID:" value with its low four bits cleared; 0
// when missing.
uint16_t GetModelId(CDeviceDescription_PlugIn* description);
bool IsSpecialDdmModel(uint16_t modelId);

// Drops trailing characters (a surrogate pair as one) until the text fits
// `limit` bytes in the code page, so a double-byte character is never
// split; true when anything was dropped.
bool TruncateWideToByteLimit(WString& text, UINT codePage, DWORD limit);
// The bytes of the text converted to the code page, without a terminating
// NUL; 0 for an empty text or one that cannot be converted.
int WideByteLength(const WString& text, UINT codePage);

}  // namespace Qvpf
