// A whole-data document as the import page reads it, into a database that already holds rows of
// every kind (so that rows are overwritten and merged as well as added). An import lands whole
// or changes nothing; what lands exports, and the export imports into an empty database.
#include <exception>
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

// The import's own refusals: a document that is not what an export writes.
bool importRefused(qm::fuzz::FuzzDatabase& fixture, const Json& document) {
  try {
    qm::exchange::importAllData(fixture.db, document, &fixture.reminders);
    return false;
  } catch (const qm::model::FormatException&) {
  } catch (const qm::exchange::ImportError&) {
  } catch (const qm::model::TypeError&) {
  } catch (const std::exception& e) {
    qm::fuzz::fault("the whole-data import failed", e.what());
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qm::fuzz::textOf(data, size);
  static qm::fuzz::FuzzDatabase fixture;
  fixture.clear();
  qm::test::fillEveryTable(fixture.db);
  const std::string before = qm::test::exportOf(fixture.db);

  if (qm::exchange::importJsonProblem(text, qm::services::lookupAppLocalizations("en"))) {
    return 0;
  }
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    return 0;
  }
  if (importRefused(fixture, document)) {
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
