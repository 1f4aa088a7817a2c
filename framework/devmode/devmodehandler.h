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
#include <cstdint>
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
  // Merge, then SyncAfterMerge over the output section with the core
  // helper. A later merge of the same bytes as the last one, at the same
  // places and with the same core helper, buffer size and section size,
  // answers what that merge wrote, until the first printer-data value its
  // rules read is due to be read again or the cached default is read anew.
  // Only a sound request is answered so: an input section whose own size
  // fields give the expected size within its devmode, an output section
  // inside its devmode and a buffer size; it reads the input section's
  // bytes and the output devmode up to its section's room, and writes only
  // there. A merge that sets a default's first values, and a merge under
  // Unidrv (which reads the input's paper and the printer's forms), always
  // run in full.
  HRESULT MergeAndSync(OEMDMPARAM* parameters, IPrintCoreHelper* coreHelper);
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

  // Where a merge request is read and written, and the context its answer
  // follows (MergeAndSync).
  struct MergeShape {
    IPrintCoreHelper* coreHelper = nullptr;
    DWORD bufferSize = 0;
    DWORD sectionSize = 0;  // GetSize, which follows the cached default
    DWORD inputDevmodeBytes = 0;
    // Offsets of the sections from their devmodes.
    uintptr_t inputSection = 0;
    uintptr_t outputSection = 0;
    // The output devmode's bytes up to the end of its section's room.
    DWORD outputBytes = 0;
    bool sameDevmode = false;  // the input devmode is the output devmode
    bool operator==(const MergeShape&) const = default;
  };
  struct MergeRegions {
    const BYTE* input = nullptr;  // the input section, sectionSize bytes
    BYTE* output = nullptr;       // the output devmode, outputBytes bytes
    MergeShape shape;
  };
  // What the last merge read and wrote.
  struct MergeMemo {
    bool valid = false;
    bool outputChanged = false;
    // The input section was the output's section before: a later request's
    // input is compared with that part of the kept output, so that three
    // copies rather than four pass through the cache.
    bool inputInOutput = false;
    ULONGLONG due = 0;
    MergeShape shape;
    std::vector<BYTE> input;
    std::vector<BYTE> outputBefore;
    std::vector<BYTE> outputAfter;
  };
  // Whether the request may be answered from the memo, or kept in one.
  bool FindMergeRegions(const OEMDMPARAM& parameters, IPrintCoreHelper* coreHelper, MergeRegions& regions);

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
  MergeMemo m_merge;
};

}  // namespace Qvpf
