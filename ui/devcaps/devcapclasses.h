// The answering classes of the device-capability codes: papers (codes 2, 3,
// 16, a PostScript and a Unidrv variant), bins (6, 12), resolutions (13),
// extents (4, 5), duplex (7), staple (30), colour (32), collate (22, a
// PostScript and a Unidrv variant), orientation (17), TrueType (15) and
// N-up (33).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/wstring.h"
#include "ui/devcaps/devcaps.h"

namespace Qvpf {

// One paper of the list: code, size in tenths of a millimetre, form type
// and the three names.
struct DevCapsPaper {
  // The number reported for DC_PAPERS. It need not be unique to an option, since a twin shares its
  // option with another record.
  WORD code = 0;
  LONG width = 0;
  LONG height = 0;
  // Only type 0 lets the PostScript variant look for a matching spooler form.
  int32_t formType = 0;
  std::string optionName;
  // Answers DC_PAPERNAMES in the PostScript variant.
  WString formName;
  // Answers DC_PAPERNAMES in the base class and the Unidrv variant.
  WString displayName;
};

// Serves three codes from one list. Derived classes change what goes into it through AddOption and
// PrepareList, and which name comes out through GetAnswerName, while Compute and FillOutput stay
// shared.
class CDevCap_PaperCaps : public CDevCaps {
 public:
  CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
      : CDevCaps(manager, cache, kDevCapsListResult) {}

  bool Handles(WORD code) override;
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  bool GetCacheValueName(WORD code, WString& name) override;
  DWORD GetResultSize(WORD code, DWORD result) override;

  virtual bool PrepareList();
  virtual void AddOptions(const std::vector<std::string>& options, std::vector<DevCapsPaper>& list);
  // Returns false when the option gave no record. An override may append several.
  virtual bool AddOption(const std::string& option, std::vector<DevCapsPaper>& list);
  virtual void FillOutput(WORD code, PVOID output);
  // Chooses the name FillOutput writes, so a variant can switch names without its own output code.
  virtual WString GetAnswerName(const DevCapsPaper& paper) { return paper.displayName; }
  bool GetFormName(const std::string& option, WString& name);
  bool GetDisplayName(const std::string& option, WString& name);
  bool GetPaperDimension(const std::string& option, LONG& width, LONG& height);
  bool GetFormId(const std::string& option, WORD& code);
  bool GetFormType(const std::string& option, int32_t& type);

  const std::vector<DevCapsPaper>& List() const { return m_papers; }

 protected:
  // Called by the base class when the settings identity changes, so that the next PrepareList
  // reads the model again.
  void ClearLists() override { m_papers.clear(); }
  // Empty means not built yet. Its order is the order of all three answers.
  std::vector<DevCapsPaper> m_papers;
};

class CDevCap_PaperCaps_Uni : public CDevCap_PaperCaps {
 public:
  using CDevCap_PaperCaps::CDevCap_PaperCaps;
};

// Differs from the base in three ways: it adds twins for matching spooler forms, ends the list
// with a user-defined size, and answers with form names. The spooler forms are read in the
// constructor and are not dropped by ClearLists.
class CDevCap_PaperCaps_PS : public CDevCap_PaperCaps {
 public:
  // A copy of what is needed from one FORM_INFO_1W record, so the enumeration buffer need not be
  // kept.
  struct SpoolerFormEntry {
    WString name;
    LONG width = 0;  // thousandths of a millimetre
    LONG height = 0;
  };

  CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HANDLE printer);

  bool PrepareList() override;
  bool AddOption(const std::string& option, std::vector<DevCapsPaper>& list) override;
  WString GetAnswerName(const DevCapsPaper& paper) override { return paper.formName; }
  bool MakeUserSizeRecord(std::vector<DevCapsPaper>& list);
  void LoadSpoolerForms();

 private:
  // Used to enumerate the forms; this class does not close it.
  HANDLE m_printer;
  // Form number n sits at index n - 1.
  std::vector<SpoolerFormEntry> m_spoolerForms;
};

// Serves bin codes and bin names from one list, built in three steps: collect the bins, apply the
// emulated codes, then take out the hidden ones.
class CDevCap_InputBinCaps : public CDevCaps {
 public:
  struct BinRecord {
    WORD code = 0;
    WString name;
  };

  CDevCap_InputBinCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HANDLE printer)
      : CDevCaps(manager, cache, kDevCapsListResult), m_printer(printer) {}

  bool Handles(WORD code) override { return code == DC_BINS || code == DC_BINNAMES; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  bool GetCacheValueName(WORD code, WString& name) override;
  DWORD GetResultSize(WORD code, DWORD result) override;

  // Reuses a filled list and otherwise passes the option names to BuildBinList.
  virtual bool PrepareList();
  virtual bool BuildBinList(const std::vector<std::string>& options, std::vector<BinRecord>& list);
  virtual void FillOutput(WORD code, PVOID output);
  void LoadEmulatedBins(std::vector<std::pair<DWORD, DWORD>>& pairs);
  // Static because it works on its arguments alone. It appends to list and keeps what is already
  // there.
  static void ApplyEmulatedBins(const std::vector<BinRecord>& bins, const std::vector<std::pair<DWORD, DWORD>>& pairs,
                                std::vector<BinRecord>& list);
  void RemoveHiddenBins(std::vector<BinRecord>& list);

  const std::vector<BinRecord>& List() const { return m_bins; }

 protected:
  void ClearLists() override { m_bins.clear(); }

 private:
  // Identifies the printer when the configuration file and the device description are looked up;
  // not closed here.
  HANDLE m_printer;
  std::vector<BinRecord> m_bins;
};

// Answers with pairs of horizontal and vertical resolution, equal for the four option names it
// knows.
class CDevCap_EnumResolutions : public CDevCaps {
 public:
  CDevCap_EnumResolutions(IDeviceModelMgr* manager, CDevCapsCache* cache)
      : CDevCaps(manager, cache, kDevCapsListResult) {}
  bool Handles(WORD code) override { return code == DC_ENUMRESOLUTIONS; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  bool GetCacheValueName(WORD code, WString& name) override;
  // Two LONGs for each pair, as WritePair lays them out.
  DWORD GetResultSize(WORD code, DWORD result) override { return code == DC_ENUMRESOLUTIONS ? result * 8 : 0; }
  virtual bool PrepareList();

 protected:
  void ClearLists() override { m_resolutions.clear(); }

 private:
  std::vector<std::pair<LONG, LONG>> m_resolutions;
};

// Answers both extent codes from one list of paper sizes and differs between them only in the
// final comparison.
class CDevCap_xxxExtentCaps : public CDevCaps {
 public:
  // S_OK marks a single value, so the base class does not ask for an announced count.
  CDevCap_xxxExtentCaps(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
  bool Handles(WORD code) override { return code == DC_MINEXTENT || code == DC_MAXEXTENT; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  bool GetCacheValueName(WORD code, WString& name) override;
  // One DWORD. It must not be 0, because WriteToCache refuses to store an answer with a buffer
  // when the size is 0.
  DWORD GetResultSize(WORD, DWORD) override { return 4; }
  virtual bool PrepareList();
  DWORD GetMaxExtent() const;
  DWORD GetMinExtent() const;

 protected:
  void ClearLists() override { m_extents.clear(); }

 private:
  // Width and length in tenths of a millimetre, already divided by 100.
  std::vector<std::pair<LONG, LONG>> m_extents;
};

// Single values of the option now in effect.
class CDevCap_Duplex : public CDevCaps {
 public:
  CDevCap_Duplex(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
  bool Handles(WORD code) override { return code == DC_DUPLEX; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  // Ignores the code, since Handles accepts just DC_DUPLEX.
  bool GetCacheValueName(WORD, WString& name) override {
    name = WSTR("DC_DUPLEX");
    return true;
  }
};

// Reports 1 for any finisher but "None" and caches that value under its own name.
class CDevCap_Staple : public CDevCaps {
 public:
  CDevCap_Staple(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
  bool Handles(WORD code) override { return code == DC_STAPLE; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
  bool GetCacheValueName(WORD, WString& name) override {
    name = WSTR("DC_STAPLE");
    return true;
  }
};

// Holds the cache but has no value name: computed every time.
class CDevCap_ColorDevice : public CDevCaps {
 public:
  CDevCap_ColorDevice(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
  bool Handles(WORD code) override { return code == DC_COLORDEVICE; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

// Reports that collation is available whatever the settings are. It passes no cache to the base
// class, so each query runs Compute.
class CDevCap_CollateCaps : public CDevCaps {
 public:
  explicit CDevCap_CollateCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, S_OK) {}
  bool Handles(WORD code) override { return code == DC_COLLATE; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

class CDevCap_CollateCaps_PS : public CDevCap_CollateCaps {
 public:
  using CDevCap_CollateCaps::CDevCap_CollateCaps;
  // Answers only in pass 1.
  bool GetCapability(WORD code, int pass, PVOID output, DWORD coreAnswer, DWORD* result) override;
  // Reports 0 only when metafile spooling, hard disk and RAM disk are all "False"; one of them
  // being otherwise is enough for 1.
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

// A constant answer that reads no option, so there is nothing to cache or clear.
class CDevCap_OrientationCaps : public CDevCaps {
 public:
  explicit CDevCap_OrientationCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, S_OK) {}
  bool Handles(WORD code) override { return code == DC_ORIENTATION; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

// A constant answer as well, returned as a set of flags in the result.
class CDevCap_TrueType : public CDevCaps {
 public:
  explicit CDevCap_TrueType(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, S_OK) {}
  bool Handles(WORD code) override { return code == DC_TRUETYPE; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

class CDevCap_NupCaps : public CDevCaps {
 public:
  // Marked as a list although its length is fixed at one, because the value itself goes into the
  // caller's buffer and the result holds the count.
  explicit CDevCap_NupCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, kDevCapsListResult) {}
  bool Handles(WORD code) override { return code == DC_NUP; }
  bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) override;
};

}  // namespace Qvpf
