// The core's own constraints of both samples, the PPD's "*UIConstraints"
// and the GPD's option constraints and combinations, each found whichever
// of its two settings is made first: with one side chosen, the other is
// constrained, and the same the other way round.
#include <gtest/gtest.h>

#include <string>

#include "host/core/core_settings.h"
#include "host/core/gpd_reader.h"
#include "host/core/ppd_reader.h"
#include "tests/host/core_test_support.h"

using namespace prnhost::core;

namespace {

// The option a constraint side names: its own, or for a whole feature the
// first option that counts as chosen.
int ChosenOption(const CoreModel& model, const CoreSettings& settings, int feature, int option) {
  if (option >= 0) return option;
  for (int o = 0; o < static_cast<int>(model.features[feature].options.size()); ++o) {
    CoreSettings trial = settings;
    trial.values[feature] = o;
    if (IsSelected(model, trial, feature, -1)) return o;
  }
  return -1;
}

void ExpectEveryConstraintBothWays(const CoreModel& model) {
  ASSERT_FALSE(model.constraints.empty());
  for (const auto& c : model.constraints) {
    for (const bool reversed : {false, true}) {
      const int firstFeature = reversed ? c.feature2 : c.feature1;
      const int firstOption = reversed ? c.option2 : c.option1;
      const int lastFeature = reversed ? c.feature1 : c.feature2;
      const int lastOption = reversed ? c.option1 : c.option2;
      SCOPED_TRACE(model.features[firstFeature].keyword + " first, then " + model.features[lastFeature].keyword);
      CoreSettings settings = DefaultSettings(model);
      // The side made last starts unchosen, so that making the first is not
      // itself the conflict.
      for (int o = 0; o < static_cast<int>(model.features[lastFeature].options.size()); ++o) {
        CoreSettings trial = settings;
        trial.values[lastFeature] = o;
        if (!IsSelected(model, trial, lastFeature, lastOption)) {
          settings = trial;
          break;
        }
      }
      const int first = ChosenOption(model, settings, firstFeature, firstOption);
      ASSERT_GE(first, 0);
      settings.values[firstFeature] = first;
      const int last = ChosenOption(model, settings, lastFeature, lastOption);
      ASSERT_GE(last, 0);
      EXPECT_TRUE(IsConstrained(model, settings, lastFeature, last, nullptr));
    }
  }
}

TEST(CoreConstraintsTest, EveryConstraintOfBothSamplesHoldsInBothOrders) {
  for (const bool postscript : {true, false}) {
    SCOPED_TRACE(postscript ? "PPD" : "GPD");
    CoreModel model;
    std::string error;
    const bool read = postscript ? ReadPpdModel(prntest::SamplePpd(), model, error)
                                 : ReadGpdModel(prntest::SampleGpd(), model, error);
    ASSERT_TRUE(read) << error;
    ExpectEveryConstraintBothWays(model);
  }
}

}  // namespace
