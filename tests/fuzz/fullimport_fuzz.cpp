// A whole-data document as the import page reads it (from its text, a row at a time), into a
// database that already holds rows of every kind (so that rows are overwritten and merged as
// well as added), beside the same document parsed whole and imported into another such
// database: both land, or both are refused with the same words. An import lands whole or changes
// nothing; what lands exports, and the export imports into an empty database.
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "exchange/fullexport.h"
#include "exchange/fullimport.h"
#include "exchange/importedtext.h"
#include "model/errors.h"
#include "services/applocalizations.h"
#include "tests/fuzz/fuzzdatabase.h"
#include "tests/fuzz/fuzztarget.h"
#include "tests/support/exchange/exchangefixture.h"

namespace {

using qm::model::Json;

// "" when the import landed, else which of its own refusals it gave and its words: a document
// that is not what an export writes.
std::string outcomeOf(const std::function<void()>& import) {
  try {
    import();
    return "";
  } catch (const qm::model::FormatException& e) {
    return std::string("format: ") + e.what();
  } catch (const qm::exchange::ImportError& e) {
    return std::string("import: ") + e.what();
  } catch (const qm::model::TypeError& e) {
    return std::string("type: ") + e.what();
  } catch (const std::exception& e) {
    qm::fuzz::fault("the whole-data import failed", e.what());
  }
}

// The rows of each exported table, which two imports of one document agree on (rows without an
// id of their own get new random ones, so the exports themselves differ).
std::string rowCounts(qm::data::AppDatabase& db) {
  std::string counts;
  for (const qm::exchange::ExportKey& key : qm::exchange::exportKeys()) {
    // The table names are the export's own constants; names cannot be bound.
    counts += std::string(key.key) + " " +
              std::to_string(db.queryScalar<std::int64_t>("SELECT count(*) FROM \"" +
                                                          std::string(key.table) + "\"")
                                 .value_or(-1)) +
              "\n";
  }
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qm::fuzz::textOf(data, size);
  static qm::fuzz::FuzzDatabase fixture;
  static qm::fuzz::FuzzDatabase parsed;
  fixture.clear();
  qm::test::fillEveryTable(fixture.db);
  const std::string before = qm::test::exportOf(fixture.db);

  if (qm::exchange::importJsonProblem(text, qm::services::lookupAppLocalizations("en"))) {
    return 0;
  }
  const std::string read =
      outcomeOf([&] { qm::exchange::importAllDataFromText(fixture.db, text, &fixture.reminders); });
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() && !read.starts_with("format: ")) {
    qm::fuzz::fault("text that is not JSON was not refused as such", read);
  }
  if (!document.is_discarded()) {
    parsed.clear();
    qm::test::fillEveryTable(parsed.db);
    const std::string whole =
        outcomeOf([&] { qm::exchange::importAllData(parsed.db, document, &parsed.reminders); });
    if (read != whole) {
      qm::fuzz::fault("the text was read otherwise than its parsed document",
                      "read: " + read + "; parsed: " + whole);
    }
    if (read.empty() && rowCounts(fixture.db) != rowCounts(parsed.db)) {
      qm::fuzz::fault("the text stored other rows than its parsed document",
                      rowCounts(fixture.db) + "/\n" + rowCounts(parsed.db));
    }
  }
  if (!read.empty()) {
    if (qm::test::exportOf(fixture.db) != before) {
      qm::fuzz::fault("a refused whole-data import changed the data");
    }
    return 0;
  }

  std::string exported;
  try {
    exported = qm::test::exportOf(fixture.db);
  } catch (const std::exception& e) {
    qm::fuzz::fault("the data of an import cannot be exported", e.what());
  }
  static qm::fuzz::FuzzDatabase empty;
  empty.clear();
  const std::string answer =
      qm::exchange::fullImportFromText(empty.db, qm::test::englishTexts(), exported);
  if (answer != "success") {
    qm::fuzz::fault("an export of imported data does not import", answer);
  }
  return 0;
}
