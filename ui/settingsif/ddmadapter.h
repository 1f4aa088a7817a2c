// The base of the settings-interface adapters: one object per family of
// settings, owned by the settings manager, serving settings by internal
// identifier on the session's devmode copy. Every operation that takes a
// devmode takes its size in bytes too and passes both on unchanged; the
// LOGFONT operations take none and act on the manager's current settings.
// Adapters answer S_OK or E_FAIL (or pass a failing result of the device
// model through) and never show a message.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModelMgrDdm;

// What an identifier's value stands for.
enum DdmDataType : int32_t {
  kDdmPickOne = 0,        // a number carried by each option of a feature
  kDdmInteger = 1,        // the decimal text of the number is the option
  kDdmText = 2,           // a text
  kDdmLogfont = 3,        // a font description
  kDdmAdapterDefined = 4  // the class answers GetValueSize and GetDataInfo itself
};

// The kind of a value on the wire (the record's type field is the kind + 1).
enum DdmValueKind : int32_t {
  kDdmValueInt = 0,      // 32-bit signed, 4 bytes
  kDdmValueText = 1,     // ANSI text, size in characters
  kDdmValueLogfont = 2,  // LOGFONTA, 60 bytes
};

inline constexpr int32_t kDdmLogfontWireSize = sizeof(LOGFONTA);

// The internal identifier of the printer model's number ("*ModelID:").
inline constexpr WORD kDdmModelNumberId = 5137;

// The leading decimal number of an option text: an optional sign and
// digits, 0 when the text starts with neither; saturates at the 32-bit
// limits.
int32_t LeadingDecimalNumber(const char* text);

class CDdmAdapter {
 public:
  // `byteSize` is the text field's size in bytes for data type 2 and is
  // ignored for the others (see ValueSize).
  CDdmAdapter(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
  virtual ~CDdmAdapter();
  CDdmAdapter(const CDdmAdapter&) = delete;
  CDdmAdapter& operator=(const CDdmAdapter&) = delete;

  // Whether GetFeatureIds lists `id`.
  virtual bool Handles(WORD id);
  virtual HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value);
  virtual HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value);
  // The ANSI text handed to SetTextW; `length` is only the size the caller
  // declares and must not exceed the capacity in characters.
  virtual HRESULT SetTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const char* text, DWORD length);
  // GetTextW's text, kept in the adapter's cache: the pointer stays valid
  // while the adapter lives, and equal texts share one entry.
  virtual HRESULT GetTextWPtr(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WCHAR** text);
  // GetTextW's text in the ANSI code page, cut to end with its terminator
  // within `*length` bytes. A `*length` below the capacity is set to the
  // capacity and fails, so that the caller can retry.
  virtual HRESULT GetTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, char* buffer, DWORD* length);
  virtual HRESULT SetLogfontW(WORD id, const LOGFONTW& font);
  virtual HRESULT SetLogfontA(WORD id, const LOGFONTA& font);
  virtual HRESULT GetLogfontW(WORD id, LOGFONTW* font);
  virtual HRESULT GetLogfontA(WORD id, LOGFONTA* font);
  // Appends every identifier the class serves.
  virtual void GetFeatureIds(std::vector<uint16_t>& ids) = 0;
  // The value size (4 for integers, characters for text, 60 for a font);
  // the kind is written when `kind` is given.
  virtual int32_t GetValueSize(WORD id, DdmValueKind* kind);
  virtual bool EnumValues(WORD id, std::vector<int32_t>& values);
  virtual HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text);
  virtual HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text);
  // The feature behind `id`, its data type and byte size. The base answers
  // an empty name, the constructed data type and the value size (in bytes
  // for text); always true.
  virtual bool GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize);
  // Whether `option` is one of the feature's options after its own filter;
  // false when the list cannot be read.
  virtual bool IsOptionAvailable(const std::string& feature, const std::string& option);

  DdmDataType DataType() const { return m_dataType; }
  int32_t ValueSize() const { return m_valueSize; }

 protected:
  CDeviceModelMgrDdm* Manager() const { return m_manager; }
  // The text capacity in characters of a text identifier: its byte size
  // halved. False unless GetDataInfo answers data type 2.
  bool TextCapacity(WORD id, DWORD* capacity);
  // The feature's option as `devmode` holds it (no conflict resolution);
  // empty, with the failure result, when it cannot be read.
  HRESULT ReadOption(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, std::string& option);
  // Whether `value`, in the feature's own unit, lies within its
  // "*MinValue:" and "*MaxValue:" (each read as its leading decimal
  // number). A bound that the description does not give does not limit.
  // Integer writes check it first: the device model stores an integer
  // option as it is given, and a devmode field cuts it to its width.
  bool InFeatureRange(const char* feature, int64_t value);
  // The printer model's code as the manager answers the model-number
  // identifier, with its low four bits cleared; 0 when it cannot be read.
  DWORD ModelCode(DEVMODEW* devmode, DWORD devmodeSize);

 private:
  CDeviceModelMgrDdm* m_manager;
  std::set<WString> m_textCache;
  DdmDataType m_dataType;
  int32_t m_valueSize = 0;
  DdmValueKind m_valueKind = kDdmValueInt;
};

}  // namespace Qvpf
