// Every rule of the sample printer that refuses a combination holds
// whichever of its settings comes last. The rules are read from the
// sample's own description: each array whose entries all name options
// (conditions and the refused options) and one of which makes an option
// unselectable. For each entry in turn, the array's other settings are made
// first, one after another through the engine, and then each option of the
// last entry is tried: the engine refuses it, or what it changes leaves the
// combination broken. A rule found in one order only fails here with the
// rule, the order and the change that got through.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/constraintlist.h"
#include "framework/constraint/csthandler.h"
#include "framework/constraint/csttarget.h"
#include "tests/framework/constraint/cst_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CConstraint;
using ArrayList = std::vector<std::unique_ptr<Qvpf::CConstraintsArray>>;

class SampleRulesWalkTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    ASSERT_NE(Description(), nullptr);
    access_ = std::make_unique<Qvpf::CKWLAccess>(Description());
    manager_ = std::make_unique<csttest::DescriptionManager>(Description());
    csttest::AddSamplePaperDimensions(*manager_);
    view_ = std::make_unique<Qvpf::CCstDMM>(manager_.get());
    Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ConstraintsArray:", arrays_);
    Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ForcedConstraintsArray:", arrays_);
    handler_.reset(Qvpf::CreateConstraintHandler(Description(), manager_.get()));
    ASSERT_NE(handler_, nullptr);
    // Every installable option present, so that no rule of a missing unit
    // stands in the way of the one walked.
    for (const auto& [feature, option] : std::map<std::string, std::string>{{"Finisher", "DFinisherFold"},
                                                                           {"HCFTray", "HCF2"},
                                                                           {"TrayComposition", "4Tray"},
                                                                           {"FaxKit2", "True"},
                                                                           {"HardDisk", "True"},
                                                                           {"HolePunchingSettings", "2_4_Holes"}})
      manager_->options[feature] = option;
  }

  // A rule that refuses: every entry names options of its feature (target
  // kinds 1, 4 and 5) and at least one makes an option unselectable.
  static bool IsRefusingRule(const Qvpf::CConstraintsArray& array) {
    const auto& entries = array.GetConstraints();
    if (entries.size() < 2) return false;
    bool refuses = false;
    for (const auto& entry : entries) {
      const int target = entry->GetTargetKind();
      if (target != 1 && target != 4 && target != 5) return false;
      const int action = entry->GetActionKind();
      refuses = refuses || action == 5 || action == 8 || action == 9;
    }
    return refuses;
  }

  // The options an entry names in the present state: the target's option
  // set, or for a number each value next to a bound the expression gives.
  std::vector<std::string> Candidates(CConstraint& entry) {
    std::vector<std::string> out;
    if (entry.GetTargetKind() == 4) {
      const std::string& text = entry.GetText();
      std::vector<long> bounds;
      for (size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
        size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        bounds.push_back(std::stol(text.substr(i, end - i)));
        i = end;
      }
      for (const long bound : bounds)
        for (const long value : {bound - 1, bound, bound + 1})
          if (entry.IsOptionMatched(entry.GetFeatureName(), std::to_string(value)))
            out.push_back(std::to_string(value));
      return out;
    }
    Qvpf::OptionList named;
    entry.GetTarget()->CollectMatchingOptions(named);
    return std::vector<std::string>(named.begin(), named.end());
  }

  // An option the entry does not name, to start from.
  std::string Unnamed(CConstraint& entry) {
    const std::string& feature = entry.GetFeatureName();
    std::vector<std::string> options = manager_->optionLists[feature];
    if (entry.GetTargetKind() == 4) options = {"0", "1", "2", "3", "100", "1000", "2100", "2970", "5000", "100000"};
    for (const std::string& option : options)
      if (!entry.IsOptionMatched(feature, option)) return option;
    return "";
  }

  // One change through the engine; what it settles is stored. "refused" or
  // the settings it made.
  std::string Change(const std::string& feature, const std::string& option) {
    Qvpf::CFinalSolutionsInfo final;
    if (!handler_->ResolveChange(nullptr, 0, feature, option, final)) return "refused";
    std::string out;
    for (const auto& s : final.GetSolutions()) {
      manager_->options[s.feature] = s.option;
      out += (out.empty() ? "" : " ") + s.feature + "=" + s.option;
    }
    return out;
  }

  bool Holds(const std::vector<CConstraint*>& entries) {
    for (CConstraint* entry : entries) {
      const auto value = manager_->options.find(entry->GetFeatureName());
      if (value == manager_->options.end() || !entry->IsOptionMatched(entry->GetFeatureName(), value->second))
        return false;
    }
    return true;
  }

  // Walks one rule with `last` as the setting made last; the number of
  // options tried for it.
  int WalkWithLast(const Qvpf::CConstraintsArray& array, size_t last) {
    const auto& entries = array.GetConstraints();
    const auto base = manager_->options;
    // The last setting does not hold before it is made (a default that
    // already holds it would have the others refused instead).
    CConstraint* lastEntry = entries[last].get();
    if (Holds({lastEntry})) manager_->options[lastEntry->GetFeatureName()] = Unnamed(*lastEntry);
    std::vector<CConstraint*> made;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i == last) continue;
      CConstraint* entry = entries[i].get();
      made.push_back(entry);
      bool reached = false;
      for (const std::string& option : Candidates(*entry)) {
        const auto before = manager_->options;
        Change(entry->GetFeatureName(), option);
        if (Holds(made)) {
          reached = true;
          break;
        }
        manager_->options = before;
      }
      // A setting that another rule never lets the engine make (the
      // pre-configuration keeps the duplex unit) stands as a stored setting
      // would: the change made last must still not complete the rule.
      if (!reached) {
        const auto named = Candidates(*entry);
        if (named.empty()) {
          ADD_FAILURE() << array.GetName() << ": " << entry->GetText() << " names no option";
          manager_->options = base;
          return 0;
        }
        manager_->options[entry->GetFeatureName()] = named.front();
      }
    }
    std::vector<CConstraint*> all;
    for (const auto& entry : entries) all.push_back(entry.get());
    int tried = 0;
    CConstraint* entry = entries[last].get();
    for (const std::string& option : Candidates(*entry)) {
      const auto before = manager_->options;
      const std::string made = Change(entry->GetFeatureName(), option);
      EXPECT_FALSE(Holds(all)) << array.GetName() << ": " << entry->GetFeatureName() << "=" << option
                               << " set last gave " << made;
      manager_->options = before;
      ++tried;
    }
    manager_->options = base;
    return tried;
  }

  std::unique_ptr<Qvpf::CKWLAccess> access_;
  std::unique_ptr<csttest::DescriptionManager> manager_;
  std::unique_ptr<Qvpf::CCstDMM> view_;
  std::unique_ptr<Qvpf::ICstHandler> handler_;
  ArrayList arrays_;
};

TEST_F(SampleRulesWalkTest, EveryRefusingRuleHoldsWhicheverSettingComesLast) {
  int rules = 0;
  for (const auto& array : arrays_) {
    if (!IsRefusingRule(*array)) continue;
    ++rules;
    for (size_t last = 0; last < array->GetConstraints().size(); ++last) {
      // The special-page rules publish their flags directly, never through
      // the engine: a flag is never the change made last.
      if (array->GetConstraints()[last]->GetFeatureName().rfind("SP_CNST_", 0) == 0) continue;
      SCOPED_TRACE(array->GetName() + ", last " + array->GetConstraints()[last]->GetText());
      EXPECT_GT(WalkWithLast(*array, last), 0) << "no option of the last setting to try";
    }
  }
  // The walk reads the rules from the file: a reading that finds few of
  // them walks nothing.
  EXPECT_GE(rules, 25);
}

}  // namespace
