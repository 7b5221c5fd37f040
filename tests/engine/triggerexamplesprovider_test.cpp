/*
 * Runs the trigger examples provider in a container with a fixed clock, zone, scheduler and date
 * names, so its texts can be compared word for word. The locale passed to the provider chooses the
 * language of the sentences, while weekday names come through a separately watched notifier, so
 * the two can differ. Info messages are collected in order and double as a count of how often a
 * value was built.
 */
#include "engine/triggerexamplesprovider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/clock.h"
#include "model/logger.h"
#include "services/datelocalenamesbuilder.h"
#include "services/datelocalenamesprovider.h"
#include "state/notifier.h"
#include "state/providercontainer.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

// Stands in for the settings' locale behind dateLocaleNamesProvider.
class NamesNotifier : public state::Notifier<std::string> {
 public:
  std::string build(state::Ref&) override { return "zh"; }
  void select(std::string locale) { setState(std::move(locale)); }
};
const state::NotifierProvider<NamesNotifier> namesLocaleProvider{"namesLocaleProvider"};

class TriggerExamplesProviderTest : public ::testing::Test {
 protected:
  // Tuesday 17 March 2026, 09:30 in Shanghai.
  test::ScopedManualClock clock{model::DateTime::utc(2026, 3, 17, 1, 30)};
  model::ScopedLocalZone zone{"Asia/Shanghai"};
  std::vector<std::string> logged;
  // Other levels are dropped, so the size of logged counts info messages alone. logged is declared
  // above the sink and therefore outlives the callback that writes to it.
  model::ScopedLogSink sink{[this](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::info) {
      logged.emplace_back(message);
    }
  }};
  test::ManualScheduler scheduler;
  state::ProviderContainer container{
      scheduler, {services::dateLocaleNamesProvider.overrideWith([](state::Ref& ref) {
        // Watching rather than reading ties the names to namesLocaleProvider: a select() there
        // makes the names, and the examples built on them, out of date.
        return services::buildDateLocaleNames(ref.watch(namesLocaleProvider));
      })}};
};

TEST_F(TriggerExamplesProviderTest, DescribesTodaysSamplesInTheLocalesLanguage) {
  // The date supplies the day 17, the pair 3-17 and the weekday. The two what-if samples have an
  // empty condition, which is why blanks remain around its place.
  const model::TriggerExample zh = container.read(triggerExamplesProvider("zh"));
  EXPECT_EQ(zh, (model::TriggerExample{.daily = "每天",
                                       .daily2 = "每 3 天",
                                       .weekly = "每周的星期二",
                                       .weekly2 = "每 2 周的星期二",
                                       .monthly = "每个月17号",
                                       .monthly2 = "每个月倒数第 1 个星期二",
                                       .yearly = "每年3-17",
                                       .yearly2 = "每年倒数第 10 天",
                                       .whatIf = "当  时",
                                       .whatIf2 = " 之前第 3 天"}));
  EXPECT_EQ(container.read(triggerExamplesProvider("en")).weekly, "every week on 星期二")
      << "the language is the locale's, the names are the current ones";
  EXPECT_EQ(logged, (std::vector<std::string>{"triggerExamples called with locale: zh",
                                              "triggerExamples called with locale: en"}));
}

TEST_F(TriggerExamplesProviderTest, IsKeptPerLocaleAndRebuiltWhenTheNamesChange) {
  // The variable lives to the end of the test, so the "en" value has a listener during the
  // repeated reads and the change of names.
  auto listening = container.listen(triggerExamplesProvider("en"), [](const auto&) {});
  EXPECT_EQ(container.read(triggerExamplesProvider("en")).weekly2, "every 2 weeks on 星期二");
  EXPECT_EQ(container.read(triggerExamplesProvider("en")).weekly2, "every 2 weeks on 星期二");
  EXPECT_EQ(logged.size(), 1U) << "equal locales share one value";

  // The new locale is set first and the pending work run next; the two reads that follow share one
  // rebuild, so the log grows from 1 to 2.
  container.notifier(namesLocaleProvider).select("en");
  scheduler.runPending();
  EXPECT_EQ(container.read(triggerExamplesProvider("en")).weekly2, "every 2 weeks on Tuesday");
  EXPECT_EQ(container.read(triggerExamplesProvider("en")).monthly2, "every month last Tuesday");
  EXPECT_EQ(logged.size(), 2U);
}

TEST_F(TriggerExamplesProviderTest, ALocaleWithoutLocalisationIsAnError) {
  EXPECT_THROW(container.read(triggerExamplesProvider("fr")), std::invalid_argument);
}

}  // namespace
}  // namespace qm::engine
