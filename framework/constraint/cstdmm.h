// The constraint engine's view of the device-model manager. The engine
// never reads or writes the device model directly: while a change is
// evaluated or resolved, candidate options are set in this view only
// (pending values), every read through the view sees them, and the device
// model changes only when an action applies the final set. The view also
// carries the switch recorder of macro evaluation while one is installed.
//
// Each constraint handler owns one view; EvaluateMacroExpression makes a
// temporary one without pending values.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;
class CMacroSwitchMap;

// Pending values: feature name -> option name, iterated in ascending byte
// order of the feature names.
using PendingValues = std::map<std::string, std::string>;

// The answers a computation read through a view, each distinct question
// once: an answer remembered from that computation holds while every one
// of them reads the same (CCstDMM::StillAnswers). A computation that set a
// pending value or reached past the view (its manager) cannot be checked
// so and is marked unusable.
struct CCstRead {
  int query = 0;  // CCstDMM::Query
  std::string first, second, third;
  DWORD filter = 0;
  HRESULT result = S_OK;
  std::vector<std::string> answer;
};

class CCstReadLog {
 public:
  // Whether the question is new to the log (it is then noted as asked).
  bool Ask(int query, const std::string& first, const std::string& second, const std::string& third,
           DWORD filter);
  void Add(CCstRead read) { m_reads.push_back(std::move(read)); }
  void MarkUnusable() { m_usable = false; }
  bool IsUsable() const { return m_usable; }
  const std::vector<CCstRead>& Reads() const { return m_reads; }
  // The questions' keys are needed only while recording.
  void EndRecording() { m_asked.clear(); }

 private:
  std::vector<CCstRead> m_reads;
  std::set<std::string> m_asked;
  bool m_usable = true;
};

class CCstDMM {
 public:
  // The manager is not owned; it must outlive the view.
  explicit CCstDMM(IDeviceModelMgr* manager) : m_manager(manager) {}
  CCstDMM(const CCstDMM&) = delete;
  CCstDMM& operator=(const CCstDMM&) = delete;
  virtual ~CCstDMM() = default;

  // True for "PageOrder", otherwise when the manager lists the feature.
  virtual bool IsFeatureKnown(const std::string& feature);
  virtual HRESULT GetFeatureNames(std::vector<std::string>& names);
  virtual HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter);
  virtual HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter);
  // A top-level keyword as written ("*Name:"); an "@" value comes back
  // expanded by the manager.
  virtual HRESULT GetGlobalAttribute(const std::string& keyword, std::string& text);
  virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                          std::vector<std::string>& values);
  virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& keyword, std::vector<std::string>& values);
  // The pending value (converted from UTF-8) when one is set, otherwise the
  // manager's wide read.
  virtual HRESULT GetOptionW(const std::string& feature, WString& text);
  // The pending value when one is set, otherwise the manager's read.
  virtual HRESULT GetOption(const std::string& feature, std::string& text);
  // The manager's value, pending values ignored.
  virtual HRESULT GetCurrentOption(const std::string& feature, std::string& text);
  // Converts to UTF-8 (E_FAIL when the text cannot be converted) and sets
  // the pending value.
  virtual HRESULT SetOptionW(const std::string& feature, const WString& text);
  // The number as signed decimal text, then SetOption.
  virtual HRESULT SetOptionInt(const std::string& feature, int32_t value);
  // Sets (inserts or replaces) the pending value; S_OK. The device model is
  // not touched.
  virtual HRESULT SetOption(const std::string& feature, const std::string& text);
  virtual void RemoveOverride(const std::string& feature);
  virtual void ClearOverrides();
  virtual const PendingValues& GetOverrides() const;
  virtual IDeviceModelMgr* GetDeviceModelMgr();
  // Installs (or, with null, removes) the switch recorder; not owned.
  virtual void SetMacroSwitchMap(CMacroSwitchMap* recorder);
  virtual CMacroSwitchMap* GetMacroSwitchMap();

  // The questions whose answers are logged (see CCstReadLog); null ends
  // the logging. Not owned.
  enum Query { kFeatureKnown = 1, kFeatureNames, kOptionNameList, kOptionNames, kGlobalAttribute,
               kFeatureAttributeList, kOptionAttributeList, kOptionWide, kOption, kCurrentOption };
  void SetReadLog(CCstReadLog* log) { m_log = log; }
  bool IsLogging() const { return m_log != nullptr; }
  // Whether every answer of the log reads the same now (asked again, with
  // no log installed).
  bool StillAnswers(const CCstReadLog& log);

 private:
  IDeviceModelMgr* m_manager = nullptr;
  PendingValues m_pending;
  CMacroSwitchMap* m_recorder = nullptr;
  CCstReadLog* m_log = nullptr;

  // The result of one logged question, asked of the view as it is, and its
  // answer in `answer` (emptied first).
  HRESULT Ask(const CCstRead& question, std::vector<std::string>& answer);
  void Record(int query, const std::string& first, const std::string& second, const std::string& third,
              DWORD filter, HRESULT result, std::vector<std::string> answer);
};

}  // namespace Qvpf
