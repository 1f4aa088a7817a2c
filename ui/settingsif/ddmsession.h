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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "ui/settingsif/settingsescaperecord.h"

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
  const std::u16string& DocPropTempFile() const { return docPropFile_; }

 private:
  struct Request;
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
  std::u16string docPropFile_;
};

}  // namespace Qvpf
