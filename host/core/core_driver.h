// The core printer drivers of the host: the PostScript core over a PPD and
// the Unidrv core over a GPD. A CoreDriver stands for one printer's core
// driver: it keeps the model, the printer settings and the font
// substitutions, builds and reads devmodes in the core's layout, and offers
// the helper interfaces that the plug-ins call (IPrintCoreHelperPS or
// IPrintCoreHelperUni, IPrintCoreUI2 and IPrintCorePS2 for the PostScript
// core). The interfaces' objects live as long as the CoreDriver; their
// reference counts are kept but never free them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/core_model.h"

namespace prnhost::core {

class CoreState;

class CoreDriver {
 public:
  // Opens the core over the printer's model file (host paths). On failure
  // returns null with the reason in `error`.
  static std::unique_ptr<CoreDriver> OpenPostScript(const std::string& ppdPath, std::string& error);
  static std::unique_ptr<CoreDriver> OpenUnidrv(const std::string& gpdPath, std::string& error);
  // A core over a model already read (and completed).
  static std::unique_ptr<CoreDriver> FromModel(CoreModel model);
  ~CoreDriver();
  CoreDriver(const CoreDriver&) = delete;
  CoreDriver& operator=(const CoreDriver&) = delete;

  CoreKind Kind() const;
  const CoreModel& Model() const;

  // Size of the core's private devmode part (the size word's value).
  WORD CorePrivateSize() const;
  // The plug-in's private section size (the answer of its OEMDM_SIZE); the
  // devmodes the core builds from then on leave that much room after the
  // core's part. dmDriverExtra = CorePrivateSize() + this size.
  void SetPluginPrivateSize(DWORD size);
  DWORD PluginPrivateSize() const;

  // A default devmode: the public DEVMODEW (dmSize 220) with the default
  // settings mirrored, the core's private part, and a zeroed plug-in room.
  std::vector<BYTE> DefaultDevmode(std::u16string_view deviceName) const;
  // A devmode brought to the current layout: the public part of `devmode`
  // (any dmSize up to 220), the core's settings read from it when its
  // private part is this core's (else the defaults), and the plug-in's
  // section copied when its size is the current one (else zeroed).
  std::vector<BYTE> ValidateDevmode(const DEVMODEW* devmode, DWORD cbSize) const;

  // The core's current devmode: what the helpers work on when they are
  // given no devmode. Starts as the default devmode.
  void SetCurrentDevmode(const DEVMODEW* devmode, DWORD cbSize);
  std::vector<BYTE> CurrentDevmode() const;

  // Settings by text, as the helpers answer them (host tool, tests). A null
  // devmode means the current one.
  HRESULT GetOption(const DEVMODEW* devmode, DWORD cbSize, const std::string& feature, std::string& option);
  HRESULT SetOptions(DEVMODEW* devmode, DWORD cbSize, bool resolveConflicts,
                     const std::vector<std::pair<std::string, std::string>>& pairs, DWORD& result);

  // The printer settings (installable options and the core's printer
  // settings) as bytes, for the host to keep with the printer.
  std::vector<BYTE> SavePrinterSettings() const;
  bool LoadPrinterSettings(const std::vector<BYTE>& bytes);

  std::map<std::u16string, std::u16string> FontSubstitutions() const;

  // The interfaces. The PostScript core answers HelperPS, CoreUI and CorePS2
  // (null for the Unidrv core); the Unidrv core answers HelperUni (null for
  // the PostScript core). Published() is the IUnknown the core hands to
  // PublishDriverInterface: it answers every interface of the core.
  IPrintCoreHelper* Helper();
  IPrintCoreHelperPS* HelperPS();
  IPrintCoreHelperUni* HelperUni();
  IPrintCoreUI2* CoreUI();
  IPrintCorePS2* CorePS2();
  IUnknown* Published();

  // A user-interface session: the core's user-interface object that the
  // core hands to the plug-in (OEMUIPSPARAM, OEMCUIPPARAM), valid until the
  // session ends. IPrintCoreUI2 calls work on `devmode` (null: the current
  // devmode), which must stay valid for the session.
  POEMUIOBJ BeginUISession(PDEVMODEW devmode, DWORD cbSize);
  void EndUISession();

  // Where IPrintCorePS2::DrvWriteSpoolBuf sends the bytes (the rendering
  // host installs it). Without one the call fails with E_FAIL.
  using SpoolWriter = std::function<HRESULT(PDEVOBJ pdevobj, const void* data, DWORD size, DWORD* written)>;
  void SetSpoolWriter(SpoolWriter writer);

  // Every helper call that reads or changes settings, one line each (for
  // example "SetOptions(devmode,resolve=1,PageSize=A4)"), in call order.
  std::vector<std::string> CallLog() const;
  void ClearCallLog();
  // Whether the calls are recorded (from the start they are). A caller that
  // never reads the log turns it off, and the helpers then answer without
  // writing a line per call.
  void RecordCalls(bool on);
  // Beside it, every QueryInterface one of the core's objects answered, by
  // the interface's name ("IPrintCoreHelperPS", "IPrintCoreUI2", ...;
  // "other" for one the core does not know), in call order.
  std::vector<std::string> QueryLog() const;
  void ClearQueryLog();

 private:
  explicit CoreDriver(std::unique_ptr<CoreState> state);
  std::unique_ptr<CoreState> state_;
};

}  // namespace prnhost::core
