// The typed view of one feature's value inside a category's area: where the
// value lies (offset, element size and count, data type), the conversion
// between its bytes and its text form, and the value's state. Pick-one
// features keep the number of their option; every other feature keeps a
// free value of its data type.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

// Every operation that touches the area takes the area (bytes and size);
// the value lies at area.data + offset and must end inside the area, else
// the operation fails and nothing is read or written.
class CFeatureOnDevmode {
 public:
  CFeatureOnDevmode(const FeatureLayoutRecord& record, CDeviceDescription_PlugIn* description);
  CFeatureOnDevmode(const CFeatureOnDevmode&) = delete;
  CFeatureOnDevmode& operator=(const CFeatureOnDevmode&) = delete;
  virtual ~CFeatureOnDevmode();

  virtual bool IsPickOne() const = 0;
  // Parses the text by kind and data type and writes the value.
  virtual bool SetValueText(const FeatureArea& area, const char* text) = 0;
  // Reads the value; the text stays valid as long as this object (pick-one:
  // as long as the description). A byte string's text is overwritten by the
  // next byte-string read.
  virtual bool GetValueText(const FeatureArea& area, const char** text) = 0;

  // Typed writes and reads (see the table of conditions in the .cpp).
  virtual bool WriteString(const FeatureArea& area, const WCHAR* text, DWORD byteLength);
  virtual bool WriteReal(const FeatureArea& area, double value);
  virtual bool WriteUnsigned(const FeatureArea& area, DWORD value);
  virtual bool WriteSigned(const FeatureArea& area, LONG value);
  // Zero-fills the whole field, then copies min(field, length) bytes.
  virtual bool WriteBytes(const FeatureArea& area, const void* data, DWORD length);
  virtual bool ReadString(const FeatureArea& area, WCHAR* buffer, DWORD byteLength);
  virtual bool ReadReal(const FeatureArea& area, double& value);
  virtual bool ReadUnsigned(const FeatureArea& area, DWORD& value);
  virtual bool ReadSigned(const FeatureArea& area, LONG& value);
  // Zero-fills the buffer's first `length` bytes, then copies
  // min(field, length) bytes of the field.
  virtual bool ReadBytes(const FeatureArea& area, void* buffer, DWORD length);

  virtual void SetDefaultText(const char* text);
  // The default option's text (the default node's value), kept after the
  // first call; false when the feature has none.
  virtual bool GetDefaultText(std::string& text);
  virtual bool IsEncrypted() const = 0;
  virtual bool IsByteString() const = 0;
  // Rewrites a secret that an earlier version kept in clear in its stored
  // form (see CFeatureOnDevmode_any); true when the field was rewritten.
  virtual bool SealPlainSecret(const FeatureArea&) { return false; }
  virtual void SetState(int32_t state);
  virtual int32_t GetState() const;
  virtual bool IsLoaded() const;
  virtual void Invalidate();
  virtual DWORD GetCount() const;
  virtual DWORD GetByteSize() const;
  virtual DWORD GetOffset() const;
  virtual DWORD GetDataType() const;

  const FeatureLayoutRecord& Record() const { return m_record; }
  // The feature's name (value of its feature node); empty when the node has
  // none.
  const std::string& Name() const { return m_name; }

 protected:
  // The field when it lies wholly inside the area, else null.
  BYTE* Field(const FeatureArea& area) const;

  FeatureLayoutRecord m_record;
  CDeviceDescription_PlugIn* m_description;
  int32_t m_state = kValueNotLoaded;
  std::string m_defaultText;
  bool m_defaultKnown = false;
  std::string m_name;
};

// A feature whose value is one of its options, stored as the option's
// number.
class CFeatureOnDevmode_pickOne : public CFeatureOnDevmode {
 public:
  using CFeatureOnDevmode::CFeatureOnDevmode;

  bool IsPickOne() const override { return true; }
  bool SetValueText(const FeatureArea& area, const char* text) override;
  bool GetValueText(const FeatureArea& area, const char** text) override;
  bool IsEncrypted() const override { return false; }
  bool IsByteString() const override { return false; }

  // Option number -> option name, built on first use: the options in
  // description order numbered from 1, a "*Value:" child setting the number
  // of its option (the next option counts on from it); the first option
  // with a number keeps it.
  const std::map<LONG, const char*>& OptionNumbers();

 private:
  std::map<LONG, const char*> m_options;
  bool m_optionsBuilt = false;
  // GetValueText's last look-up (the options never change once built):
  // a field is read again and again with the same number in it.
  LONG m_lastNumber = 0;
  const char* m_lastText = nullptr;
};

// A free value of the feature's data type.
//
// A text feature marked "Encrypt" (passcodes, passwords) never stands in
// clear in its field, so that no copy of a devmode (the printer's default,
// the user's, each job's, the spool files) holds it: the field starts with
// one zero UTF-16 unit (a reader of the field as text sees it empty), then
// the stored form (EncodeStoredPassword) as bytes ending in a zero; the
// empty secret is a field of zeros. A text that does not fit its field
// whole, or whose stored form does not, is refused. A field whose first
// unit is not zero holds a secret in clear, as earlier versions wrote it:
// it reads as that text and SealPlainSecret, which every devmode conversion
// runs, writes it in the stored form. A stored form that is not Base64 or
// decodes to nothing or to more than the field holds reads as the empty
// secret, with a note in the log.
class CFeatureOnDevmode_any : public CFeatureOnDevmode {
 public:
  using CFeatureOnDevmode::CFeatureOnDevmode;

  bool IsPickOne() const override { return false; }
  bool SetValueText(const FeatureArea& area, const char* text) override;
  bool GetValueText(const FeatureArea& area, const char** text) override;
  bool IsEncrypted() const override { return m_record.encrypt != 0; }
  // BYTE with more than one element: the text is two hex digits per byte.
  bool IsByteString() const override { return m_record.dataType == kDataByte && m_record.elementCount > 1; }
  bool SealPlainSecret(const FeatureArea& area) override;

 private:
  // Keeps the text once and answers the kept copy.
  const char* Keep(const std::string& text);
  // GetValueText's decoding of the field.
  bool ReadValueText(const FeatureArea& area, const char** text);
  bool IsSecretText() const { return IsEncrypted() && m_record.dataType == kDataStr; }
  bool WriteSecret(const FeatureArea& area, const char* text);
  bool ReadSecret(const FeatureArea& area, const char** text);
  // The field holds a text in clear (its first UTF-16 unit is not zero).
  bool HoldsPlainText(const FeatureArea& area) const;
  bool ReadPlainText(const FeatureArea& area, std::string& text);
  // The text last read and the field's bytes it was read from: a page's
  // refresh reads every value again, and the same bytes give the same text
  // (the byte strings are the large ones). Compared, never trusted.
  const char* Recalled(const BYTE* field) const;
  void Remember(const BYTE* field, const char* text);

  std::set<std::string> m_texts;
  std::string m_byteString;
  std::vector<BYTE> m_readBytes;
  const char* m_readText = nullptr;
};

}  // namespace Qvpf
