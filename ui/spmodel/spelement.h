// One entry of a document's special-pages list: a front or back cover, an
// insert (sheets put in after a page, or before the first) or an exception
// (a page range on other paper). Keywords are the description's option
// names; the texts for the summary list come through the data manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "platform/wstring.h"

namespace Qvpf {

// ReadEntries passes a cover record's kind straight to CSP_CoverElement, so the two cover values
// must equal kSpecialPageFrontCover and kSpecialPageBackCover. Inserts and exceptions are
// translated by name in both directions.
inline constexpr int32_t kSPFrontCover = 1, kSPBackCover = 2, kSPInsert = 3, kSPException = 4;
// The list view's item-selected state bit.
inline constexpr int32_t kSPSelected = 2;

// Common interface through which the list handles every kind of entry without casts. A getter for
// a field the kind lacks answers with an empty string or -1, and the matching setter does nothing,
// so callers check GetKind before they rely on either. The kind and the units have no setter here:
// changing them takes a new element.
class CSPElement {
 public:
  // The customLength parameter comes before customWidth here and in the derived constructors,
  // while FormatCustomSize takes the width first. All are int32_t, so a swap compiles silently.
  CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
             int32_t customLength, int32_t customWidth, int32_t kind, int32_t listState);
  // Must be virtual, because the list and Clone hold elements as unique_ptr to this base.
  virtual ~CSPElement() = default;

  virtual int32_t GetKind() const { return m_kind; }
  virtual std::string GetCoverOptions() const { return {}; }
  virtual std::string GetPaperSize() const { return m_paperSize; }
  virtual std::string GetPaperColor() const { return m_paperColor; }
  virtual std::string GetPaperType() const { return m_paperType; }
  virtual std::string GetPrintingOptions() const { return {}; }
  virtual std::string GetInsertOptions() const { return {}; }
  virtual std::string GetExceptionDuplex() const { return {}; }
  virtual std::string GetTray8Inserter() const { return {}; }
  virtual int32_t GetCustomLength() const { return m_customLength; }
  virtual int32_t GetCustomWidth() const { return m_customWidth; }
  virtual std::string GetUnits() const { return m_units; }
  // -1 marks a field the kind does not have; 0 would not do, since an insert page of 0 means
  // before the first page.
  virtual int32_t GetInsertQuantity() const { return -1; }
  virtual int32_t GetInsertPage() const { return -1; }
  virtual int32_t GetFirstPage() const { return -1; }
  virtual int32_t GetLastPage() const { return -1; }
  // The summary list's position, kind and paper texts.
  virtual WString GetPagesText(IDataMgr* dataMgr) const;
  virtual WString GetTypeText(IDataMgr* dataMgr) const;
  virtual WString GetPaperText(IDataMgr* dataMgr) const;
  virtual int32_t GetListState() const { return m_listState; }
  virtual void SetListState(int32_t state) { m_listState = state; }
  // These setters drop the value without any sign to the caller. A kind that stores the field must
  // override both the getter and the setter.
  virtual void SetFirstPage(int32_t) {}
  virtual void SetLastPage(int32_t) {}
  virtual void SetInsertPage(int32_t) {}
  virtual void SetInsertQuantity(int32_t) {}
  virtual void SetPaperSize(const std::string& value) { m_paperSize = value; }
  virtual void SetPaperColor(const std::string& value) { m_paperColor = value; }
  virtual void SetPaperType(const std::string& value) { m_paperType = value; }
  virtual void SetExceptionDuplex(const std::string&) {}
  virtual void SetPrintingOptions(const std::string&) {}
  virtual void SetInsertOptions(const std::string&) {}
  virtual void SetTray8Inserter(const std::string&) {}
  virtual void SetCustomLength(int32_t value) { m_customLength = value; }
  virtual void SetCustomWidth(int32_t value) { m_customWidth = value; }
  // Whether the two differ in anything but their list state.
  virtual bool IsDifferent(const CSPElement* other) const;
  // Callers holding only a base pointer copy through this, so that the fields of the derived class
  // come along. The caller owns the result.
  virtual std::unique_ptr<CSPElement> Clone() const = 0;

  // Compares the whole state rather than testing one bit, so a state of 2 counts as selected and 3
  // does not.
  bool IsSelected() const { return GetListState() == kSPSelected; }

 protected:
  // Size, colour and type, then the type's tab number.
  WString MediaText(IDataMgr* dataMgr) const;
  bool SameMedia(const CSPElement& other) const;

 private:
  std::string m_paperSize, m_paperColor, m_paperType, m_units;
  // Custom dimensions are in tenths of a millimetre whatever m_units says: FormatCustomSize
  // divides by 10 for millimetres and by 254 for inches. The units only choose how they are shown.
  int32_t m_customLength, m_customWidth, m_kind, m_listState;
};

// Serves both front and back covers; only the kind given to the constructor tells them apart, in
// the texts as well as in the written record.
class CSP_CoverElement final : public CSPElement {
 public:
  // Seven strings in a row make it easy to swap two arguments unnoticed: the printing option and
  // the tray stand between the paper type and the units.
  CSP_CoverElement(std::string coverOptions, std::string paperSize, std::string paperColor, std::string paperType,
                   std::string printingOptions, std::string tray8Inserter, std::string units, int32_t customLength,
                   int32_t customWidth, int32_t kind, int32_t listState);

  std::string GetCoverOptions() const override { return m_coverOptions; }
  std::string GetPrintingOptions() const override { return m_printingOptions; }
  std::string GetTray8Inserter() const override { return m_tray8Inserter; }
  WString GetPagesText(IDataMgr* dataMgr) const override;
  WString GetTypeText(IDataMgr* dataMgr) const override;
  WString GetPaperText(IDataMgr* dataMgr) const override;
  void SetPrintingOptions(const std::string& value) override { m_printingOptions = value; }
  void SetTray8Inserter(const std::string& value) override { m_tray8Inserter = value; }
  bool IsDifferent(const CSPElement* other) const override;
  std::unique_ptr<CSPElement> Clone() const override;
  // Declared here and not in the base, so it can be called only through the concrete type, unlike
  // the other setters.
  virtual void SetCoverOptions(const std::string& value) { m_coverOptions = value; }

 private:
  std::string m_coverOptions, m_printingOptions, m_tray8Inserter;
};

class CSP_InsertElement final : public CSPElement {
 public:
  // The order differs from the cover's: the tray follows the paper type directly, and quantity and
  // page come before the custom dimensions.
  CSP_InsertElement(std::string insertOptions, std::string paperSize, std::string paperColor, std::string paperType,
                    std::string tray8Inserter, std::string units, int32_t quantity, int32_t page,
                    int32_t customLength, int32_t customWidth, int32_t listState);

  std::string GetInsertOptions() const override { return m_insertOptions; }
  std::string GetTray8Inserter() const override { return m_tray8Inserter; }
  int32_t GetInsertQuantity() const override { return m_quantity; }
  int32_t GetInsertPage() const override { return m_page; }
  // Lets code that asks any entry for its first page get an insert's position too. The setter has
  // no such twin: SetFirstPage does nothing on an insert, SetInsertPage moves it, and GetLastPage
  // stays -1.
  int32_t GetFirstPage() const override { return m_page; }
  WString GetPagesText(IDataMgr* dataMgr) const override;
  WString GetTypeText(IDataMgr* dataMgr) const override;
  WString GetPaperText(IDataMgr* dataMgr) const override;
  void SetInsertPage(int32_t value) override { m_page = value; }
  void SetInsertQuantity(int32_t value) override { m_quantity = value; }
  void SetInsertOptions(const std::string& value) override { m_insertOptions = value; }
  void SetTray8Inserter(const std::string& value) override { m_tray8Inserter = value; }
  bool IsDifferent(const CSPElement* other) const override;
  std::unique_ptr<CSPElement> Clone() const override;

 private:
  std::string m_insertOptions, m_tray8Inserter;
  // A page below 1 places the sheets before the first page; otherwise they go after that page.
  int32_t m_quantity, m_page;
};

// Built in two steps: the constructor takes only the media, and the duplex keyword and page range
// follow through the setters, as ReadEntries does. Until then the duplex is empty and both pages
// are 0.
class CSP_ExceptionElement final : public CSPElement {
 public:
  CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
                       int32_t customLength, int32_t customWidth, int32_t listState);

  std::string GetExceptionDuplex() const override { return m_duplex; }
  int32_t GetFirstPage() const override { return m_firstPage; }
  int32_t GetLastPage() const override { return m_lastPage; }
  WString GetPagesText(IDataMgr* dataMgr) const override;
  WString GetTypeText(IDataMgr* dataMgr) const override;
  WString GetPaperText(IDataMgr* dataMgr) const override;
  // Neither page setter checks the range against the other, so they may be called in any order;
  // keeping first at or below last is up to the caller.
  void SetFirstPage(int32_t value) override { m_firstPage = value; }
  void SetLastPage(int32_t value) override { m_lastPage = value; }
  void SetExceptionDuplex(const std::string& value) override { m_duplex = value; }
  bool IsDifferent(const CSPElement* other) const override;
  std::unique_ptr<CSPElement> Clone() const override;

 private:
  std::string m_duplex;
  int32_t m_firstPage = 0, m_lastPage = 0;
};

// A custom size as the summary shows it in the units ("Millimeter",
// "Inches", "Point"): "210,0 x 297,0 mm" with "DecimalComma" ","; empty for
// other units.
WString FormatCustomSize(int32_t width, int32_t length, const std::string& units, IDataMgr* dataMgr);
// The tab paper's number in parentheses, for the tab paper types; else empty.
WString TabNumberText(const CSPElement& element, IDataMgr* dataMgr);

}  // namespace Qvpf
