// The devmode handler: the core driver's four private-devmode requests for
// one printer (size, default, convert, merge), the default section cached in
// three places (the handler's buffer, the printer data "Default OEM
// Devmode" and the driver's dependent file ending ".kwlm"), and after every
// merge the synchronisation of the public DEVMODE with the plug-in's
// features, customized defaults included.
//
// The user-interface plug-in makes one handler per plug-in object and calls
// it under its process-wide DevMode lock; short-lived handlers answer the
// expected section size. The handler has no lock of its own.
//
// Devmodes and sections come from the core and from applications: every
// range is checked before a byte is read or moved. A section is read only
// within the bytes its devmode carries (dmSize + dmDriverExtra) and written
// only within the output buffer; a cached default is taken only when its
// size field is between 29 and 65,536 and within the bytes read.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/devmode/devmodeemulation.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservationstores.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;
class CDMLiteAccess;
class IDeviceModelMgr;

// The printer-data name of the cached default (written this way; the read
// name "Default OEM DevMode" is the same value).
inline constexpr WCHAR kDefaultOemDevmodeValue[] = WSTR("Default OEM Devmode");
inline constexpr WCHAR kDefaultOemDevmodeReadValue[] = WSTR("Default OEM DevMode");
inline constexpr WCHAR kDefaultFileExtension[] = WSTR(".kwlm");
// How long the handler's light access keeps the printer-data values the
// merge rules read (the installed hard disk and RAM disk, the paper
// handling) before it reads them again, in milliseconds: the freshness of
// the capability cache, whose answers follow the same installable options.
// A change of those options (the device settings, the automatic
// configuration) reaches the merges at the latest that much later.
inline constexpr DWORD kMergePrinterDataFreshness = 10000;
// The largest cached default section, and the least one taken.
inline constexpr DWORD kDefaultCacheCapacity = 65536;
inline constexpr DWORD kDefaultCacheMinimum = 29;

// Where a section lies and how many bytes of it may be touched.
struct SectionBounds {
  BYTE* section = nullptr;
  DWORD available = 0;
};

class CDevmodeHandler {
 public:
  explicit CDevmodeHandler(HANDLE printer);
  CDevmodeHandler(const CDevmodeHandler&) = delete;
  CDevmodeHandler& operator=(const CDevmodeHandler&) = delete;

  virtual ~CDevmodeHandler();
  virtual DWORD GetSize();
  virtual HRESULT GetDefault(OEMDMPARAM* parameters, bool checkLocale);
  virtual HRESULT BuildDefault(OEMDMPARAM* parameters, IDeviceModelMgr* manager);
  virtual HRESULT Convert(OEMDMPARAM* parameters);
  virtual HRESULT Merge(OEMDMPARAM* parameters);
  // `sectionBytes`: how many bytes of the section may be touched (0: the
  // section's own size field is trusted, for callers that built it).
  virtual void SyncAfterMerge(DEVMODEW* publicDevmode, BYTE* section, IPrintCoreHelper* coreHelper,
                              DWORD sectionBytes = 0);
  virtual bool RefreshDefaultCache();
  virtual bool ApplyCustomizedDefaults(DEVMODEW* publicDevmode, BYTE* section, IPrintCoreHelper* coreHelper,
                                       DWORD sectionBytes = 0);
  virtual bool ApplyCustomization(IDeviceModelMgr* manager);

  // Checks of a cached default read from printer data or the default file.
  static bool AcceptCachedDefault(const BYTE* data, DWORD bytesRead);
  // The section of a request's input or output, bounded by its public
  // devmode when the section lies inside it (and by `bufferSize` when not
  // 0); null when it lies outside or the devmode is not sound.
  static SectionBounds BoundSection(const DEVMODEW* publicDevmode, void* section, DWORD bufferSize);

  // For inspection.
  bool IsCacheValid() const { return m_cacheValid; }
  const BYTE* CacheBuffer() const { return m_cache->data(); }
  const DevmodeEmulationRules* Emulation() const { return m_emulation; }

 private:
  bool EnsureDescription();
  bool EnsureLayout();
  // The first acceptable default: the buffer, then printer data, then the
  // default file; null when there is none.
  const BYTE* FindCachedDefault();
  bool ReadPrinterDataDefault();
  bool ReadDefaultFile(std::array<BYTE, kDefaultCacheCapacity>& buffer, DWORD& bytesRead);
  bool WriteDefaultToPrinterData(const BYTE* section);
  bool WriteDefaultToKwlmFile(const BYTE* section);
  bool IsDefaultStaleForLocale(const BYTE* section, HANDLE requestPrinter);
  HRESULT WriteDefaultFeatures(DEVMODEW* devmode, DWORD devmodeSize, IDeviceModelMgr* manager);
  void MatchPaperToForms(OEMDMPARAM* parameters);
  bool GetFormSizeByIndex(int32_t index, LONG& width, LONG& length);
  void MatchFormSizes(DEVMODEW* input, DEVMODEW* output);
  // Writes in their stored form the secrets that the section holds in clear.
  void SealPlainSecrets(const SectionBounds& out);
  CDMLiteAccess* BindLiteAccess(DEVMODEW* publicDevmode, BYTE* section, DWORD sectionBytes,
                                IPrintCoreHelper* coreHelper);

  HANDLE m_printer;
  CDeviceDescription_PlugIn* m_description = nullptr;
  CPreservation_Devmode m_layout;
  bool m_layoutLoaded = false;
  // The layout's encrypted features, found once when it is loaded: every
  // merge and conversion passes them (SealPlainSecrets).
  std::vector<std::pair<const std::string*, CFeatureOnDevmode*>> m_encrypted;
  bool m_cacheValid = false;
  std::unique_ptr<std::array<BYTE, kDefaultCacheCapacity>> m_cache;
  DevmodeEmulationRules* m_emulation = nullptr;
  std::unique_ptr<CDMLiteAccess> m_lite;
  std::vector<BYTE> m_temporary;
};

}  // namespace Qvpf
