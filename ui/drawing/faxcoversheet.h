// The fax cover sheet: one page in the printer's language (PostScript or
// PCL XL), drawn with the drawing layer from the fax helper's cover-sheet
// record and wrapped in its page framing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/gdiinfo.h"

namespace Qvpf {

class CDeviceModelMgr;
class IDataMgr;

// The cover-sheet record as the fax helper fills it. A null pointer or an
// empty string is absent. The recipient list holds strings each ended by
// a 0 character, the list ended by an empty string.
struct FaxJobRecord {
  uint32_t coverSheet;  // a cover sheet only when not 0
  uint8_t paper;        // 0 A4, 1 Letter
  uint8_t recipientKind;  // 0 none, 1 list, 2 single
  uint8_t senderWanted;
  uint8_t padding;
  const WCHAR* recipientList;
  const WCHAR* singleRecipient;
  const WCHAR* comment;
  const WCHAR* senderLine1;
  const WCHAR* senderLine2;
  const WCHAR* senderItemB;
  const WCHAR* senderItemA;
  const WCHAR* senderLine3;

  // The record kept packed in one block (ui/docevent/fax/faxjobrecordpack.cpp):
  // the 72-byte head followed by its strings, the head's pointers pointing
  // into the same block. The helper's strings are outside data: each is
  // measured with kFaxMostStringChars (the whole recipient list, its
  // strings' ends included, shares one such budget) and a longer one is cut.
  //
  // 72, plus 2 x length + 2 for each present string, plus for the recipient
  // list its strings and 2 for its closing empty string.
  static uint32_t PackedSize(const FaxJobRecord& head);
  // Copies the head's number and three bytes, then the eight strings in the
  // record's order from offset 72, setting the block's pointers to them
  // (null for an absent one). False when they do not fit `blockSize`.
  static bool Pack(const FaxJobRecord& head, uint8_t* block, uint32_t blockSize);
  // The recipient list of a record split at its 0 characters, up to its
  // closing empty string (within the same limit).
  static std::vector<WString> GetRecipients(const FaxJobRecord& record);
};
static_assert(sizeof(FaxJobRecord) == 72 && offsetof(FaxJobRecord, recipientList) == 8 &&
              offsetof(FaxJobRecord, senderLine3) == 64);

// The labels' string ids in the model's resource DLL.
constexpr UINT kFaxSenderTitle = 22547;
constexpr UINT kFaxRecipientTitle = 22548;
constexpr UINT kFaxCommentTitle = 22549;
constexpr UINT kFaxSenderItemAPrefix = 22550;
constexpr UINT kFaxSenderItemBPrefix = 22551;

// The most characters taken from one string of a record, and from the
// whole recipient list.
constexpr size_t kFaxMostStringChars = 4096;
constexpr size_t kFaxMostListChars = 32768;

class IDFaxCoverSheetInjection {
 public:
  virtual ~IDFaxCoverSheetInjection() = default;
  // The framing start for the paper (size in micrometres) at the output
  // resolution; false when the buffer cannot grow.
  virtual bool Begin(const std::string& paperName, int32_t widthUm, int32_t heightUm, int32_t resX, int32_t resY,
                     ByteBuffer*& buffer) = 0;
  virtual bool End(ByteBuffer*& buffer) = 0;
};

class CDFaxCoverSheetInjection_PS : public IDFaxCoverSheetInjection {
 public:
  bool Begin(const std::string& paperName, int32_t widthUm, int32_t heightUm, int32_t resX, int32_t resY,
             ByteBuffer*& buffer) override;
  bool End(ByteBuffer*& buffer) override;
  // A length in points: trunc(um / 1000 / 25.4 x 72 + 0.5), the divisions in
  // single precision.
  static int32_t Points(int32_t micrometres);
};

class CDFaxCoverSheetInjection_PCL : public IDFaxCoverSheetInjection {
 public:
  bool Begin(const std::string& paperName, int32_t widthUm, int32_t heightUm, int32_t resX, int32_t resY,
             ByteBuffer*& buffer) override;
  bool End(ByteBuffer*& buffer) override;
};

template <class TManager>
class CFaxCoverSheetJobGenerator {
 public:
  // `screen` is the screen resolution the layout is made in.
  explicit CFaxCoverSheetJobGenerator(std::unique_ptr<GDIInfo> screen = std::make_unique<GDIInfo>())
      : m_screen(std::move(screen)) {}
  virtual ~CFaxCoverSheetJobGenerator() = default;

  // The whole page in a new buffer, stored in `out` and returned: empty
  // (used 0) without a suitable manager, printer, devmode or printer
  // information, for a paper other than A4 or Letter, or a "PDLKind"
  // without framing. Null only when no buffer can be had.
  ByteBuffer* Generate(ByteBuffer*& out, IDataMgr* facade, HANDLE printer, const FaxJobRecord* record,
                       DEVMODEW* devmode);
  // The same over a memory DC already made compatible with the printer's.
  ByteBuffer* GenerateOnDC(ByteBuffer*& out, IDataMgr* facade, HDC memoryDc, const FaxJobRecord* record,
                           DEVMODEW* devmode);

 private:
  std::unique_ptr<GDIInfo> m_screen;
};

extern template class CFaxCoverSheetJobGenerator<CDeviceModelMgr>;

}  // namespace Qvpf
