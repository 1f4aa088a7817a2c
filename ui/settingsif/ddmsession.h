// The settings session that an application opens on a printer device
// context through the escape 0x1200: opened by the first open request, fed
// every later escape of the context, destroyed with the document-event
// object when the context is deleted.
//
// The session holds a private copy of the printer's default devmode (the
// user's, or the printer's own in printer-global mode) and a settings
// device model over it; the application reads and writes settings by
// identifier and the whole devmode, and nothing reaches the printer's
// stores until it commits. Every answer goes into the application's record
// (settingsescaperecord.h), which is outside input: no field is trusted
// before it is checked against the escape's input length.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "ui/settingsif/settingsescaperecord.h"
#include "ui/watermark/watermarkinfo.h"

namespace Qvpf {

class CDeviceModelMgrDdm;

class CDdmSession {
 public:
  // A session for escape 0x1200 whose record (at least 16 bytes of
  // `inputSize`) asks to open (class 0, command 1000); bit 0 of its flags
  // selects the printer-global mode. The record's result becomes 1. Null,
  // with the record untouched, for anything else.
  static std::unique_ptr<CDdmSession> Open(HANDLE printer, IPrintCoreHelper* core, int escape, ULONG inputSize,
                                           void* input);
  CDdmSession(const CDdmSession&) = delete;
  CDdmSession& operator=(const CDdmSession&) = delete;
  // Deletes the document-properties file the session made; nothing is
  // written to the printer.
  virtual ~CDdmSession();
  // True when the request was handled (its result is then in the record);
  // false, with the record untouched, for another escape, a record shorter
  // than its header or a request the session does not serve. `postScript`:
  // the context's core driver is the PostScript one (its private devmode
  // layout and its helper).
  virtual bool Dispatch(IPrintCoreHelper* core, int escape, ULONG inputSize, void* input, bool postScript);

  bool PrinterWide() const { return printerWide_; }
  // For inspection: the device model (null until begin made it), the
  // devmode copy's size (0 until begin copied it) and the document-
  // properties file (empty until a devmode read asked for it).
  CDeviceModelMgrDdm* DeviceModel() const { return model_.get(); }
  DWORD DevmodeSize() const { return static_cast<DWORD>(devmode_.size()); }
  const WString& DocPropTempFile() const { return docPropFile_; }

 private:
  // One request: the record in place, bounded by the escape's input
  // length.
  struct Request {
    BYTE* record;
    ULONG inputSize;
    SettingsEscapeRecord header;

    BYTE* Data() { return record + kDdmRecordDataOffset; }
    // Bytes of data that the record really carries.
    uint64_t DataRoom() const { return inputSize - kDdmRecordDataOffset; }
    void SetSize(uint32_t size) {
      header.size = size;
      std::memcpy(record + offsetof(SettingsEscapeRecord, size), &size, sizeof(size));
    }
  };
  CDdmSession(HANDLE printer, IPrintCoreHelper* core, bool printerWide);

  int32_t Begin(Request& request);
  int32_t Commit(Request& request);
  int32_t GetFeaturesSize(Request& request);
  int32_t QueryDevmodeSize(Request& request);
  int32_t GetFeatures(Request& request);
  int32_t SetFeatures(Request& request);
  int32_t GetDevmode(Request& request);
  int32_t SetDevmode(Request& request);

  // The identifiers of the device model, each with its value's size and
  // kind, and the block's size; false when the block cannot be described
  // in the record's fields.
  struct FeatureValue {
    uint16_t id;
    uint32_t size;
    int32_t kind;
  };
  bool ListFeatures(std::vector<FeatureValue>& values, uint32_t& blockSize);
  // The printer's devmode of the session's mode, checked; false when there
  // is none that the session can use.
  bool CopyPrinterDevmode(std::vector<BYTE>& copy, BYTE*& section);
  bool WritePrinterDevmode(HANDLE printer);

  // The lists beside the devmode. Loads run at begin and report nothing;
  // saves run at commit and tell whether everything was stored.
  void LoadFontSubstitutions();
  bool SaveFontSubstitutions(HANDLE printer);
  int32_t GetFontSubstitutionsSize(Request& request);
  int32_t GetFontSubstitutions(Request& request);
  int32_t SetFontSubstitutions(Request& request);
  void LoadVsbData();
  bool SaveVsbData(HANDLE printer);
  int32_t GetVsbDataSize(Request& request);
  int32_t GetVsbData(Request& request);
  int32_t SetVsbData(Request& request);
  void LoadWatermarks();
  bool SaveWatermarks();
  int32_t GetWatermarkNamesSize(Request& request);
  int32_t GetWatermarkNames(Request& request);
  int32_t WriteWatermark(Request& request);
  int32_t SelectWatermark(const std::string& name);
  int32_t StoreWatermark(const std::string& name);
  int32_t DeleteWatermark(const std::string& name);
  void LoadMarginsEntryNames();
  int32_t GetMarginsListSize(Request& request);
  int32_t GetMarginsList(Request& request);
  int32_t WriteMarginsEntry(Request& request);
  int32_t SelectMarginsEntry(const std::string& code);
  int32_t StoreMarginsEntry(const std::string& code);
  int32_t DeleteMarginsEntry(const std::string& code);
  int32_t ReadEntryMargins(const std::string& prefix);
  int32_t WriteEntryMargins(const std::string& prefix);
  int32_t GetMarginValues(Request& request);
  int32_t SetMarginValues(Request& request);

  // The defined margins entries in list order: each entry's prefix and
  // paper code. False (-10) when an entry's paper cannot be read and
  // `strict`; otherwise such an entry is passed over.
  struct MarginsEntry {
    std::string name;
    std::string prefix;
    std::string code;
  };
  bool DefinedMarginsEntries(std::vector<MarginsEntry>& entries, bool strict);
  // The codes of the margins list, each with its NUL, the other-size "0"
  // last, and the closing NUL.
  std::string MarginsListBytes();
  // The whole multi-string of the watermark names.
  std::string WatermarkNameBytes() const;

  // One watermark the session holds: its name as the store or the
  // description knows it, and its settings.
  struct HeldWatermark {
    WString name;
    WatermarkData data;
    // The ANSI form converts back to `name`: only then can the
    // application store or delete it under that form.
    bool exact;
  };
  // The session's document-properties file in UTF-8, made on first use;
  // empty when none can be made.
  std::string GetDocPropTempFile();
  DWORD CoreKind() const;
  void BindCoreHelper();
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

  HANDLE printer_;
  IPrintCoreHelper* core_;
  bool printerWide_;
  bool postScript_ = true;
  // Sized once by begin: the device model keeps pointers into it.
  std::vector<BYTE> devmode_;
  BYTE* section_ = nullptr;
  std::unique_ptr<CDeviceModelMgrDdm> model_;
  WString docPropFile_;

  // Font substitutions by ANSI name, as the application sees them; the
  // table as loaded, in UTF-16, with the loaded name of each ANSI key and
  // the keys the application wrote: commit stores the loaded table with
  // only those pairs changed, so that names the ANSI code page cannot hold
  // survive.
  std::map<std::string, std::string> fonts_;
  std::map<WString, WString> loadedFonts_;
  std::map<std::string, WString> loadedFontNames_;
  std::set<std::string> writtenFonts_;
  std::vector<BYTE> vsb_;
  // Watermarks by ANSI name, and the stored user watermarks the
  // application deleted (by their stored name): commit removes those and
  // no other.
  std::map<std::string, HeldWatermark> predefinedWatermarks_;
  std::map<std::string, HeldWatermark> userWatermarks_;
  std::set<WString> deletedWatermarks_;
  // How many user watermarks the store takes.
  uint32_t userWatermarkCapacity_ = 0;
  std::vector<std::string> marginsEntryNames_;
  // Left, top, right, bottom.
  std::array<uint16_t, 4> marginValues_{};
};

}  // namespace Qvpf
