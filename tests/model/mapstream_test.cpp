/*
 * Checks that mapStream applies a function to each value of a source stream and sends errors down
 * the same subscription. Errors of the source and exceptions thrown by the function arrive alike,
 * and neither ends the stream.
 */
#include "model/mapstream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qm::model {
namespace {

using ::testing::ElementsAre;

TEST(MapStreamTest, MapsValuesAndPassesErrorsOn) {
  StreamController<int> source;
  const Stream<std::string> mapped = mapStream(source.stream(), [](int value) {
    if (value < 0) {
      throw std::invalid_argument("negative");
    }
    return std::to_string(value * 2);
  });
  std::vector<std::string> values;
  std::vector<std::string> errors;
  Subscription subscription =
      mapped.subscribe([&](const std::string& value) { values.push_back(value); },
                       [&](std::exception_ptr error) {
                         try {
                           std::rethrow_exception(error);
                         } catch (const std::exception& e) {
                           errors.push_back(e.what());
                         }
                       });
  source.add(1);
  source.add(-1);  // a failing map is an error, and the stream goes on
  source.addError(std::make_exception_ptr(std::runtime_error("source")));
  source.add(3);
  // 1 and 3 arrive doubled as text, and the value after both errors still gets through.
  EXPECT_THAT(values, ElementsAre("2", "6"));
  EXPECT_THAT(errors, ElementsAre("negative", "source"));

  subscription.cancel();
  // Cancelling the mapped subscription must also release the listener on the source, or the source
  // would go on feeding a stream nobody hears.
  EXPECT_EQ(source.listenerCount(), 0u);
}

}  // namespace
}  // namespace qm::model
