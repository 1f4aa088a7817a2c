// What the constraint engine says about the special pages. The
// process-wide CSPConstraintMgr remembers which options of the special-page
// features the add dialogs would dim or hide, and answers whether an element
// uses one of them (the list asks before it offers its undo). The
// short-lived CSPRuleContext evaluates the description's candidate-paper
// macros once, for one run of the special-page rules.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/spmodel/spelement.h"
#include "ui/spmodel/sprules.h"

namespace Qvpf {

class CSPConstraintMgr {
 public:
  static CSPConstraintMgr& GetInstance();

  virtual bool IsElementConstrained(const CSPElement* element) const;
  virtual ~CSPConstraintMgr() = default;
  virtual void CacheCoverOptions(IDataMgr* dataMgr);
  virtual void CacheInsertOptions(IDataMgr* dataMgr);
  virtual void CacheExceptionOptions(IDataMgr* dataMgr);
  virtual void CachePaperOptions(IDataMgr* dataMgr);
  // Appends the feature's options that the constraints dim or hide.
  virtual void CollectUnselectableOptions(IDataMgr* dataMgr, const std::string& feature,
                                          std::vector<std::string>& list);

  // Collects the five lists afresh with the three add dialogs' open flags
  // raised, then puts the flags back as they were.
  void Refresh(IDataMgr* dataMgr);

  const std::vector<std::string>& CoverOptions() const { return m_coverOptions; }
  const std::vector<std::string>& PrintingOptions() const { return m_printingOptions; }
  const std::vector<std::string>& ExceptionDuplex() const { return m_exceptionDuplex; }
  const std::vector<std::string>& PaperSizes() const { return m_paperSizes; }
  const std::vector<std::string>& PaperTypes() const { return m_paperTypes; }

 private:
  CSPConstraintMgr() = default;

  std::vector<std::string> m_coverOptions, m_printingOptions, m_exceptionDuplex, m_paperSizes, m_paperTypes;
};

class CSPRuleContext {
 public:
  // Evaluates the candidate macros on the current settings.
  explicit CSPRuleContext(IDataMgr* dataMgr);
  // EvaluateSpecialPageRules on the current settings. Only the rows read
  // the candidate macros, and only for the elements of list 0: without
  // elements the macros are not evaluated (about 3 % of a sheet's opening
  // at each leaving of the special pages' tab).
  static void Run(IDataMgr* dataMgr);

  // The macro was evaluated and the option is not among its candidates.
  bool IsNotCandidate(const std::string& macro, const std::string& option) const;
  bool IsCandidate(const std::string& macro, const std::string& option) const;

  // One row of the rule table for one element (a null element does
  // nothing): the row's flags that still read "False" are raised when the
  // element breaks their test.
  void ApplyRule(const SPRule& rule, const CSPElement* element);
  // The custom-size test of the macro for the element's custom size: a
  // size outside the macro's limits raises the flag through the
  // constraints, one inside sets it "False".
  void CheckCustomSize(const CSPElement* element, const std::string& flag, const std::string& macro);
  // Every flag the description has set to "False".
  void ResetSpecialPageRuleFlags();
  // The run: reset, every row for every element of list 0 in list order,
  // then the inserter-tray summary and the has-special-pages flag.
  // Each of these calls leaves the settings as if every step had been
  // written as it was taken, but a flag is written only when its value at
  // the end differs from the one the settings held: a run over an unchanged
  // list writes nothing, and a flag reset and raised again is not touched
  // (unless a resolving through the constraints comes between, before which
  // the settings are brought to the run's state).
  void EvaluateSpecialPageRules();

  IDataMgr* DataMgr() const { return m_dataMgr; }
  const std::map<std::string, std::vector<std::string>>& Candidates() const { return m_candidates; }

 private:
  struct ElementView;
  // A row with its flag names as strings and its macros' candidate lists
  // looked up (null for a macro the map lacks): the walk then looks no
  // name up again.
  struct ResolvedRule {
    const SPRule* rule = nullptr;
    size_t count = 0;
    std::string names[kMaxRuleFlags], mirrors[kMaxRuleFlags];
    const std::vector<std::string>* lists[kMaxRuleFlags][2] = {};
  };
  ResolvedRule Resolve(const SPRule& rule) const;
  void ApplyRule(const ResolvedRule& rule, const ElementView& element);
  bool Holds(const ResolvedRule& rule, size_t flag, const ElementView& element);
  bool ReadsFalse(const std::string& flag);
  void Raise(const std::string& flag, bool resolve);
  void TestCustomSize(const CSPElement& element, const std::string& flag, const std::string& macro);
  void ResetFlags();
  // A flag's value as the run has it: read from the settings at its first
  // question, then the run's own writes. False for a flag the settings lack.
  // The flags of the rule table are kept by their place in its sorted list
  // of names; any other name is read and written straight away.
  bool ReadFlag(const std::string& flag, std::string& value);
  void WriteFlag(const std::string& flag, const std::string& value);
  size_t FlagIndex(const std::string& flag) const;
  bool ReadFlagAt(size_t index, std::string& value);
  void WriteFlagAt(size_t index, const std::string& value);
  // Writes the flags whose value differs from the settings'. Anything that
  // reads the settings beyond the flags (the constraints' resolving, a
  // feature's constraint kind) is asked after it, and the flags are read
  // afresh after a resolving, which may change any of them.
  void FlushFlags();
  const CustomSizeLimits& LimitsOf(const std::string& macro);

  CSPRuleContext(IDataMgr* dataMgr, bool evaluateCandidates);

  IDataMgr* m_dataMgr;
  std::map<std::string, std::vector<std::string>> m_candidates;
  // The custom-size macros read so far: the description does not change
  // during a run.
  std::map<std::string, CustomSizeLimits> m_customLimits;
  struct FlagValue {
    bool read = false, exists = false, unwritten = false;
    std::string stored, value;
  };
  std::vector<FlagValue> m_flags;
  // The flags with a write not yet made, in the order of their first write.
  std::vector<size_t> m_unwritten;
};

}  // namespace Qvpf
