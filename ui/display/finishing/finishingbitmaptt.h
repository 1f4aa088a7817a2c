// The tool tips of the finishing preview's six icons: each names the
// settings behind its icon ("feature: option", one after another). The
// tools are rectangles of the dialog over the icon squares; their texts
// and rectangles are rebuilt at every refresh of the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

class CFinishingBitmap;
class CToolTip;
class IDataMgr;

class CFinishingBitmapTT {
 public:
  static constexpr int kToolCount = 6;
  static constexpr UINT_PTR kFirstToolId = 23300;
  // Characters of a text, the terminator included.
  static constexpr size_t kTextCapacity = 256;

  struct ToolRecord {
    uint32_t active = 0;
    WCHAR text[kTextCapacity] = {};
  };

  // None of the pointers is owned.
  CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* dataMgr, CFinishingBitmap* owner, double scaleX, double scaleY);
  virtual ~CFinishingBitmapTT();

  // Every record as a tool of its own, with an empty rectangle.
  void RegisterTools();
  // The six texts rebuilt in order, then each tool's rectangle and text.
  void UpdateTools(int32_t itemId, HWND dialog);
  // "feature: option" appended (after the separator when the text is not
  // empty); false when a display name is missing.
  bool AppendSetting(WString& text, const std::string& feature, const std::string& option);

  // Null before the first registration or update.
  const ToolRecord* GetRecords() const { return m_records.get(); }

 private:
  // The pieces of record `i`; false when a piece cannot be made. `active`
  // tells whether the record has a text.
  bool BuildText(int i, WString& text, bool& active);
  bool AppendPiece(WString& text, const WString& piece);
  bool AppendNamed(WString& text, const WString& name, UINT valueString);
  WString StringOf(UINT id);
  void EnsureRecords();
  void Store(int i, const WString& text, bool active);

  CToolTip* m_toolTip;
  IDataMgr* m_dataMgr;
  CFinishingBitmap* m_owner;
  double m_scaleX;
  double m_scaleY;
  std::unique_ptr<ToolRecord[]> m_records;
};

}  // namespace Qvpf
