#include "exchange/fullimport.h"

#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/planinfosdao.h"
#include "data/recordreaders.h"
#include "data/taskprogressdao.h"
#include "engine/remindersink.h"
#include "exchange/importedtext.h"
#include "exchange/importwork.h"
#include "exchange/textbounds.h"
#include "model/base64.h"
#include "model/enums.h"
#include "model/errors.h"
#include "model/jsonread.h"
#include "model/logger.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "services/applocalizations.h"
#include "services/errormessage.h"

namespace qm::exchange {
namespace {

using model::Json;
using model::UuidBytes;

// ---- Values of a row object ---------------------------------------------------------------

std::optional<std::int64_t> integerOf(const Json& value, std::string_view key) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw ImportError("\"" + std::string(key) + "\" does not fit in 64 bits");
    }
    return static_cast<std::int64_t>(unsignedValue);
  }
  return std::nullopt;
}

// An integer of at most 64 bits; a fractional number (or one the parser could only hold as a
// double, which is what an integer beyond 64 bits becomes) is refused.
std::optional<std::int64_t> optionalInteger(const Json& row, std::string_view key) {
  const Json* value = model::jsonGiven(row, key);
  if (!value) {
    return std::nullopt;
  }
  if (auto integer = integerOf(*value, key)) {
    return integer;
  }
  model::throwWrongJsonKind(key, "an integer or null", value);
}

std::int64_t requireInteger(const Json& row, std::string_view key) {
  const Json* value = model::jsonGiven(row, key);
  if (value) {
    if (auto integer = integerOf(*value, key)) {
      return *integer;
    }
  }
  model::throwWrongJsonKind(key, "an integer", value);
}

// A floating-point column takes only a number written as one: 3 instead of 3.0 is refused.
std::optional<double> optionalFloat(const Json& row, std::string_view key) {
  const Json* value = model::jsonGiven(row, key);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_number_float()) {
    model::throwWrongJsonKind(key, "a floating-point number or null", value);
  }
  return value->get<double>();
}

// A decimal integer text with an optional leading "-"; none when it is not one, an ImportError
// when it is one beyond 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view text, std::string_view key) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) {
    return std::nullopt;
  }
  // Accumulated as a negative number, whose range holds the most negative value too.
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_sub_overflow(value, c - '0', &value)) {
      throw ImportError("\"" + std::string(key) + "\" does not fit in 64 bits");
    }
  }
  if (!negative) {
    if (value == std::numeric_limits<std::int64_t>::min()) {
      throw ImportError("\"" + std::string(key) + "\" does not fit in 64 bits");
    }
    value = -value;
  }
  return value;
}

// A time column: an integer, or its decimal text; none for other kinds, so the column keeps its
// stored value (or takes the current time on insert).
std::optional<std::int64_t> importTime(const Json& row, std::string_view key) {
  const Json* value = model::jsonGiven(row, key);
  if (!value) {
    return std::nullopt;
  }
  if (auto integer = integerOf(*value, key)) {
    return integer;
  }
  if (value->is_number_float()) {
    model::throwWrongJsonKind(key, "an integer", value);
  }
  if (value->is_string()) {
    if (auto parsed = parseDecimal(value->get_ref<const std::string&>(), key)) {
      return parsed;
    }
    throw model::FormatException("\"" + std::string(key) + "\" is not a decimal integer");
  }
  return std::nullopt;
}

// A row's own id, or the item an order row orders: the bytes of the column's base64 text,
// checked; none for "", "null" and any value that is not a text. The all-zero id is an id like
// any other here, which an export writes for a row stored under it.
std::optional<UuidBytes> importId(const Json& row, std::string_view key) {
  const Json* value = model::jsonGiven(row, key);
  if (!value || !value->is_string()) {
    return std::nullopt;
  }
  const auto& text = value->get_ref<const std::string&>();
  if (text.empty() || text == "null") {
    return std::nullopt;
  }
  const auto bytes = model::base64Decode(text, model::Base64Alphabet::either);
  if (!bytes) {
    throw model::FormatException("\"" + std::string(key) + "\" is not base64");
  }
  if (bytes->size() != 16) {
    throw ImportError("\"" + std::string(key) + "\": UUID must be 16 bytes, got " +
                      std::to_string(bytes->size()));
  }
  return UuidBytes(*bytes);
}

// A link column: the all-zero id is no link, as for every link.
std::optional<UuidBytes> importUuid(const Json& row, std::string_view key) {
  std::optional<UuidBytes> uuid = importId(row, key);
  if (uuid && uuid->isZero()) {
    return std::nullopt;
  }
  return uuid;
}

std::string requireText(const Json& row, std::string_view key) {
  return model::requireJsonText(row, key);
}

bool optionalFlag(const Json& row, std::string_view key) {
  return model::optionalJsonBool(row, key).value_or(false);
}

// ---- Rows ---------------------------------------------------------------------------------

template <class Companion>
void readSyncColumns(const Json& row, Companion& out) {
  // A row without an id of its own is a new row.
  out.uuid = importId(row, "uuid").value_or(UuidBytes::random());
  if (auto time = importTime(row, "updated_at")) {
    out.updatedAt = *time;
  }
  if (auto time = importTime(row, "created_at")) {
    out.createdAt = *time;
  }
  out.version = optionalInteger(row, "version").value_or(0);
  std::optional<model::SyncStatus> status;
  if (const Json* value = model::jsonGiven(row, "sync_status"); value && value->is_string()) {
    status = model::syncStatusByName(value->get_ref<const std::string&>());
  }
  out.syncStatus = status.value_or(model::SyncStatus::applied);
  out.lastModifiedBy = model::optionalJsonText(row, "last_modified_by").value_or("");
  out.enableSync = optionalFlag(row, "enable_sync");
}

std::string textOneOf(const Json& row, std::string_view key,
                      std::initializer_list<std::string_view> names, std::string_view fallback) {
  if (const Json* value = model::jsonGiven(row, key); value && value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    for (std::string_view name : names) {
      if (text == name) {
        return text;
      }
    }
  }
  return std::string(fallback);
}

std::optional<data::EventsInDayCompanion> readDay(const Json& row) {
  data::EventsInDayCompanion out;
  readSyncColumns(row, out);
  out.timezone = model::optionalJsonText(row, "timezone");
  out.date = requireText(row, "date");
  out.planIsUpdated = model::requireJsonBool(row, "plan_is_updated");
  return out;
}

std::optional<data::PlanCategoriesCompanion> readCategory(const Json& row) {
  data::PlanCategoriesCompanion out;
  readSyncColumns(row, out);
  out.name = requireText(row, "name");
  out.desc = requireText(row, "desc");
  out.seq = requireInteger(row, "seq");
  out.closed = model::requireJsonBool(row, "closed");
  out.deleted = optionalFlag(row, "deleted");
  return out;
}

std::optional<data::TaskProgressSituationsCompanion> readAccount(const Json& row) {
  data::TaskProgressSituationsCompanion out;
  readSyncColumns(row, out);
  out.name = requireText(row, "name");
  out.desc = requireText(row, "desc");
  out.duration = requireInteger(row, "duration");
  out.times = requireInteger(row, "times");
  out.intValue = optionalInteger(row, "int_value");
  out.floatValue = optionalFloat(row, "float_value");
  out.unit = model::optionalJsonText(row, "unit");
  out.mode = textOneOf(row, "mode", {"time", "custom_int", "custom_float", "count"}, "time");
  out.direction = textOneOf(row, "direction", {"reverse", "forward"}, "reverse");
  out.seq = requireInteger(row, "seq");
  out.deleted = optionalFlag(row, "deleted");
  return out;
}

std::optional<data::TaskProgressLogsCompanion> readLog(const Json& row) {
  const std::optional<UuidBytes> account = importUuid(row, "progress_id");
  if (!account) {
    // An entry of no account cannot be shown anywhere.
    return std::nullopt;
  }
  data::TaskProgressLogsCompanion out;
  readSyncColumns(row, out);
  out.progressId = *account;
  out.delta4duration = requireInteger(row, "delta4duration");
  out.delta4int = optionalInteger(row, "delta4int");
  out.delta4float = optionalFloat(row, "delta4float");
  out.delta4times = optionalInteger(row, "delta4times").value_or(0);
  model::ProgressLogReason reason = model::ProgressLogReason::manualAdjust;
  if (const Json* value = model::jsonGiven(row, "reason"); value && value->is_string()) {
    reason = model::progressLogReasonByName(value->get_ref<const std::string&>());
  }
  out.reason = std::string(model::enumName(reason));
  out.revertedLogId = importUuid(row, "reverted_log_id");
  out.relatedTaskId = importUuid(row, "related_task_id");
  return out;
}

std::optional<data::PlanInfosCompanion> readPlan(const Json& row) {
  data::PlanInfosCompanion out;
  readSyncColumns(row, out);
  out.timezone = model::optionalJsonText(row, "timezone");
  out.seq = requireInteger(row, "seq");
  // Stored as written, readable or not, as a stored plan is exported: the program reads a
  // definition it cannot make sense of as a plan that says so.
  out.json = requireText(row, "json");
  out.tagsJoined = requireText(row, "tags_joined");
  out.category = importUuid(row, "category");
  out.off = optionalFlag(row, "off");
  out.deleted = optionalFlag(row, "deleted");
  out.comment = requireText(row, "comment");
  out.progressId = importUuid(row, "progress_id");
  out.parentId = importUuid(row, "parent_id");
  return out;
}

struct ImportedTask {
  data::IndependentTasksCompanion row;
  // Whether the task may need a reminder once stored (the full check runs on the stored row).
  bool reminderCandidate = false;
};

std::optional<ImportedTask> readTask(const Json& row) {
  ImportedTask task;
  data::IndependentTasksCompanion& out = task.row;
  readSyncColumns(row, out);
  out.timezone = model::optionalJsonText(row, "timezone");
  // The schedule's texts, the assignment and the style are stored as written: the program
  // reads each stored row with safe defaults where a text makes no sense, so what an export
  // wrote always imports again.
  out.timeType = requireText(row, "time_type");
  out.startAtUtc = importTime(row, "start_at_utc").value_or(0);
  std::optional<std::string> localDate = model::optionalJsonText(row, "local_date");
  std::optional<std::string> localTime = model::optionalJsonText(row, "local_time");
  const bool dated = localDate && !localDate->empty();
  const bool timed = localTime && !localTime->empty();
  out.localDate = std::move(localDate);
  out.localTime = std::move(localTime);
  out.planPk = importUuid(row, "plan_pk");
  out.seq = requireInteger(row, "seq");
  out.content = requireText(row, "content");
  out.assign = requireText(row, "assign");
  bool reminds = false;
  if (const Json* value = model::jsonGiven(row, "style");
      value && value->is_string() && !value->get_ref<const std::string&>().empty()) {
    const auto& text = value->get_ref<const std::string&>();
    try {
      reminds = model::styleFromColumn(text).value_or(model::StyleModel{}).reminder.value_or(false);
    } catch (const std::exception&) {
      // A style that cannot be read sets no reminder, here as in every list.
    }
    out.style = text;
  } else {
    out.style = std::nullopt;
  }
  out.tagsJoined = requireText(row, "tags_joined");
  const bool done = model::requireJsonBool(row, "done");
  const bool deleted = optionalFlag(row, "deleted");
  out.done = done;
  out.deleted = deleted;
  out.progressId = importUuid(row, "progress_id");
  const std::optional<UuidBytes> parent = importUuid(row, "parent_id");
  out.parentId = parent;
  // The reminder ids of the machine the data came from mean nothing here; a stored one is
  // cleared too, and the reminder is scheduled again after the commit.
  out.notificationId = std::nullopt;
  out.completedAt = importTime(row, "completed_at");
  task.reminderCandidate = !done && !deleted && !parent && dated && timed && reminds;
  return task;
}

std::optional<data::GlobalOrdersCompanion> readOrder(const Json& row) {
  const std::optional<UuidBytes> entity = importId(row, "entity_uuid");
  if (!entity) {
    // An order row of no item orders nothing.
    return std::nullopt;
  }
  data::GlobalOrdersCompanion out;
  readSyncColumns(row, out);
  const std::string type = textOneOf(row, "entity_type", {"pTask", "task"}, "task");
  out.entityType = model::enumByName<model::TaskType>(type).value_or(model::TaskType::task);
  out.entityUuid = *entity;
  out.seq = requireInteger(row, "seq");
  return out;
}

// One element of a key's array through `read`, kept when it gives a row; a failure names the
// element.
template <class Read, class Row>
void readElement(const std::string& key, std::size_t index, const Json& element, Read read,
                 std::vector<Row>& rows) {
  const auto where = [&] { return key + "[" + std::to_string(index) + "]: "; };
  if (!element.is_object()) {
    throw ImportError(where() + "must be an object, got " + model::jsonKindName(element));
  }
  try {
    for (auto member = element.begin(); member != element.end(); ++member) {
      if (member.value().is_string()) {
        checkColumnTexts(member.key(), member.value().get_ref<const std::string&>());
      }
    }
    if (auto row = read(element)) {
      rows.push_back(std::move(*row));
    }
  } catch (const model::FormatException&) {
    throw;
  } catch (OverlongTextError& e) {
    e.setPlace(where());
    throw;
  } catch (const std::exception& e) {
    throw ImportError(where() + e.what());
  }
}

struct ImportBatch {
  std::vector<data::EventsInDayCompanion> days;
  std::vector<data::PlanCategoriesCompanion> categories;
  std::vector<data::TaskProgressSituationsCompanion> accounts;
  std::vector<data::TaskProgressLogsCompanion> logs;
  std::vector<data::PlanInfosCompanion> plans;
  std::vector<ImportedTask> tasks;
  std::vector<data::GlobalOrdersCompanion> orders;
};

// The keys the import reads, in the order it reads and writes them.
constexpr std::string_view kKeys[] = {
    "eventsInDay",      "planCategories", "taskProgressSituations", "taskProgressLogs", "planInfos",
    "independentTasks", "globalOrders"};
constexpr std::size_t kKeyCount = std::size(kKeys);

std::optional<std::size_t> keyIndex(std::string_view key) {
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    if (kKeys[i] == key) {
      return i;
    }
  }
  return std::nullopt;
}

// The element of the key's array through its row reader, into the batch.
void readKeyElement(ImportBatch& batch, std::size_t key, std::size_t index, const Json& element) {
  const std::string name(kKeys[key]);
  switch (key) {
    case 0:
      return readElement(name, index, element, readDay, batch.days);
    case 1:
      return readElement(name, index, element, readCategory, batch.categories);
    case 2:
      return readElement(name, index, element, readAccount, batch.accounts);
    case 3:
      return readElement(name, index, element, readLog, batch.logs);
    case 4:
      return readElement(name, index, element, readPlan, batch.plans);
    case 5:
      return readElement(name, index, element, readTask, batch.tasks);
    default:
      return readElement(name, index, element, readOrder, batch.orders);
  }
}

void clearKey(ImportBatch& batch, std::size_t key) {
  switch (key) {
    case 0:
      return batch.days.clear();
    case 1:
      return batch.categories.clear();
    case 2:
      return batch.accounts.clear();
    case 3:
      return batch.logs.clear();
    case 4:
      return batch.plans.clear();
    case 5:
      return batch.tasks.clear();
    default:
      return batch.orders.clear();
  }
}

ImportBatch readDocument(const Json& document) {
  if (!document.is_object()) {
    throw ImportError("the document must be a JSON object, got " + model::jsonKindName(document));
  }
  ImportBatch batch;
  for (std::size_t key = 0; key < kKeyCount; ++key) {
    const auto it = document.find(std::string(kKeys[key]));
    if (it == document.end() || !it->is_array()) {
      continue;
    }
    std::size_t index = 0;
    for (const Json& element : *it) {
      readKeyElement(batch, key, index++, element);
    }
  }
  return batch;
}

// Reads a document's text as readDocument reads the parsed document, with the same outcome and
// the same first failure, but without the parsed document, which takes several times the text:
// the parser hands over one row object at a time, read and dropped at once. Only the rows are
// kept. A key given twice counts once, its last value, as in the parsed document.
class DocumentReader {
 public:
  ImportBatch read(std::string_view text) && {
    const bool parsed = Json::sax_parse(text.begin(), text.end(), this);
    if (!parsed) {
      throw model::FormatException("the text is not JSON");
    }
    if (m_notAnObject) {
      std::rethrow_exception(m_notAnObject);
    }
    for (const std::exception_ptr& failure : m_failures) {
      if (failure) {
        std::rethrow_exception(failure);
      }
    }
    return std::move(m_batch);
  }

  // The parser's events.
  bool null() { return value(Json(nullptr)); }
  bool boolean(bool flag) { return value(Json(flag)); }
  bool number_integer(Json::number_integer_t number) { return value(Json(number)); }
  bool number_unsigned(Json::number_unsigned_t number) { return value(Json(number)); }
  bool number_float(Json::number_float_t number, const std::string&) { return value(Json(number)); }
  bool string(std::string& text) { return value(Json(std::move(text))); }
  bool binary(Json::binary_t& bytes) { return value(Json::binary(std::move(bytes))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    if (m_depth == 1) {
      // A key given again replaces what it gave before.
      m_key = m_topObject ? keyIndex(name) : std::nullopt;
      if (m_key) {
        clearKey(m_batch, *m_key);
        m_failures[*m_key] = nullptr;
      }
    } else if (m_building) {
      m_member = std::move(name);
    }
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  // Levels of the document: 1 the document's object, 2 a key's array, 3 an element of it (a
  // row), deeper the values inside a row.
  static constexpr std::size_t kRowLevel = 3;

  bool inRows() const { return m_topObject && m_rows && m_depth >= kRowLevel - 1; }

  // A value that is no container: at its level, where a row is built or an element is found.
  bool value(Json scalar) {
    if (m_depth == 0) {
      notAnObject(scalar);
    } else if (m_depth == kRowLevel - 1 && inRows()) {
      takeElement(scalar);
      ++m_index;
    } else if (m_building) {
      place(std::move(scalar));
    }
    return true;
  }

  bool open(Json container) {
    ++m_depth;
    if (m_depth == 1) {
      if (container.is_object()) {
        m_topObject = true;
      } else {
        notAnObject(container);
      }
    } else if (m_depth == kRowLevel - 1) {
      m_rows = m_topObject && m_key && container.is_array();
      m_index = 0;
    } else if (m_depth == kRowLevel && inRows()) {
      if (container.is_object()) {
        m_row = Json::object();
        m_open = {&m_row};
        m_building = true;
      } else {
        takeElement(container);
      }
    } else if (m_building) {
      m_open.push_back(place(std::move(container)));
    }
    return true;
  }

  bool close() {
    if (m_depth == kRowLevel && inRows()) {
      if (m_building) {
        m_building = false;
        m_open.clear();
        takeElement(m_row);
      }
      ++m_index;
    } else if (m_depth > kRowLevel && m_building) {
      m_open.pop_back();
    } else if (m_depth == kRowLevel - 1) {
      m_rows = false;
    }
    --m_depth;
    return true;
  }

  // Puts the value where the row being built takes it; gives where it went.
  Json* place(Json value) {
    Json& into = *m_open.back();
    if (into.is_object()) {
      Json& slot = into[m_member];
      slot = std::move(value);
      return &slot;
    }
    into.push_back(std::move(value));
    return &into.back();
  }

  // The element at m_index of the key's array, unless an element before it failed already: the
  // first failure of each key is kept.
  void takeElement(const Json& element) {
    if (m_failures[*m_key]) {
      return;
    }
    try {
      readKeyElement(m_batch, *m_key, m_index, element);
    } catch (...) {
      m_failures[*m_key] = std::current_exception();
    }
  }

  void notAnObject(const Json& document) {
    m_notAnObject = std::make_exception_ptr(
        ImportError("the document must be a JSON object, got " + model::jsonKindName(document)));
  }

  ImportBatch m_batch;
  std::size_t m_depth = 0;
  bool m_topObject = false;
  std::exception_ptr m_notAnObject;
  // The key whose value is being read, when it is one the import reads.
  std::optional<std::size_t> m_key;
  // Whether the key's value is an array, whose elements are rows.
  bool m_rows = false;
  std::size_t m_index = 0;
  // The row being built, and the containers of it that are open, innermost last.
  bool m_building = false;
  Json m_row;
  std::vector<Json*> m_open;
  std::string m_member;
  // The first failure of each key.
  std::exception_ptr m_failures[kKeyCount];
};

// ---- Writes -------------------------------------------------------------------------------

template <class Table>
std::uint64_t columnBit(std::string_view name) {
  const auto& columns = Table::columnList();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) {
      return std::uint64_t{1} << i;
    }
  }
  throw std::logic_error("No column " + std::string(name));
}

// An insert that, when the row clashes on `target` (a unique key other than the uuid), sets the
// present columns outside the key on the stored row instead, which keeps its uuid.
template <class Table>
void upsertOnKey(data::Database& database, const typename Table::Companion& values,
                 std::string_view target, std::uint64_t keyMask, std::string_view extraSet) {
  if (auto failures = Table::checkIntegrity(values, true); !failures.empty()) {
    throw data::InvalidDataException(Table::text(values), std::move(failures));
  }
  const std::uint64_t mask = Table::insertMask(values);
  const std::uint64_t setMask = Table::presentMask(values) & ~keyMask & ~Table::rowidBit();
  // Per thread, as each connection is.
  static thread_local std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> texts;
  auto it = texts.find({mask, setMask});
  if (it == texts.end()) {
    std::string sql = Table::insertSql(mask, std::nullopt);
    sql += " ON CONFLICT (";
    sql += target;
    sql += ") DO UPDATE SET ";
    std::string set;
    const auto& columns = Table::columnList();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (setMask & (std::uint64_t{1} << i)) {
        set += (set.empty() ? "\"" : ", \"") + columns[i].name + "\" = excluded.\"" +
               columns[i].name + "\"";
      }
    }
    if (!extraSet.empty()) {
      set += (set.empty() ? "" : ", ") + std::string(extraSet);
    }
    sql += set;
    it = texts.emplace(std::make_pair(mask, setMask), std::move(sql)).first;
  }
  data::Statement statement = database.prepare(it->second);
  Table::bindColumns(statement, values, mask);
  while (statement.step()) {
  }
}

void notifyWritten(data::Database& database, std::string_view table) {
  database.notifyUpdates({{std::string(table), data::UpdateKind::insert},
                          {std::string(table), data::UpdateKind::update}});
}

std::int64_t count(data::AppDatabase& database, std::string_view sql) {
  return database.queryScalar<std::int64_t>(sql).value_or(0);
}

void importEventsInDay(data::AppDatabase& database, std::vector<data::EventsInDayCompanion>& days) {
  if (days.empty()) {
    return;
  }
  using Key = std::pair<std::string, std::string>;
  std::unordered_map<UuidBytes, Key> stored;
  database.forEach("SELECT uuid, date, timezone FROM events_in_day", [&](const data::RowView& row) {
    stored.emplace(row.uuid(0), Key(row.text(1), row.text(2)));
  });
  const std::uint64_t keyMask =
      columnBit<data::EventsInDay>("uuid") | columnBit<data::EventsInDay>("date") |
      columnBit<data::EventsInDay>("timezone") | columnBit<data::EventsInDay>("plan_is_updated");
  for (data::EventsInDayCompanion& day : days) {
    Key key(day.date.value(), day.timezone.value().value_or(""));
    const auto it = stored.find(day.uuid.value());
    if (it != stored.end() && it->second != key) {
      // The id names another stored day: moving that day's record would make it generate
      // again, so this one is recorded under an id of its own.
      day.uuid = UuidBytes::random();
    }
    stored.insert_or_assign(day.uuid.value(), key);
    // A day that was generated here stays generated: its tasks exist already.
    upsertOnKey<data::EventsInDay>(database, day, "\"date\", \"timezone\"", keyMask,
                                   "\"plan_is_updated\" = max(\"plan_is_updated\", "
                                   "excluded.\"plan_is_updated\")");
  }
  notifyWritten(database, data::EventsInDay::sqlName);
}

template <class Table>
void importByUuid(data::AppDatabase& database, const Table& table,
                  const std::vector<typename Table::Companion>& rows) {
  for (const auto& row : rows) {
    database.upsert(table, row);
  }
}

void importPlanCategories(data::AppDatabase& database,
                          const std::vector<data::PlanCategoriesCompanion>& rows) {
  importByUuid(database, database.planCategories(), rows);
}

void importTaskProgressSituations(data::AppDatabase& database,
                                  const std::vector<data::TaskProgressSituationsCompanion>& rows) {
  importByUuid(database, database.taskProgressSituations(), rows);
}

void importTaskProgressLogs(data::AppDatabase& database,
                            const std::vector<data::TaskProgressLogsCompanion>& rows) {
  if (rows.empty()) {
    return;
  }
  // Accounts of the document are stored by now; soft-deleted ones keep their entries.
  std::unordered_set<UuidBytes> accounts;
  database.forEach("SELECT uuid FROM task_progress_situations",
                   [&](const data::RowView& row) { accounts.insert(row.uuid(0)); });
  for (const auto& row : rows) {
    if (accounts.contains(row.progressId.value())) {
      database.upsert(database.taskProgressLogs(), row);
    }
  }
}

void importPlanInfos(data::AppDatabase& database,
                     const std::vector<data::PlanInfosCompanion>& rows) {
  importByUuid(database, database.planInfos(), rows);
}

// Gives the reminder ids of the stored tasks the import overwrites.
std::vector<std::int64_t> importIndependentTasks(data::AppDatabase& database,
                                                 const std::vector<ImportedTask>& tasks) {
  std::vector<std::int64_t> replaced;
  if (tasks.empty()) {
    return replaced;
  }
  std::unordered_map<UuidBytes, std::int64_t> reminded;
  database.forEach(
      "SELECT uuid, notification_id FROM independent_tasks WHERE notification_id IS NOT NULL",
      [&](const data::RowView& row) { reminded.emplace(row.uuid(0), row.integer(1)); });
  for (const ImportedTask& task : tasks) {
    if (const auto it = reminded.find(task.row.uuid.value()); it != reminded.end()) {
      replaced.push_back(it->second);
      reminded.erase(it);
    }
    database.upsert(database.independentTasks(), task.row);
  }
  return replaced;
}

void importGlobalOrders(data::AppDatabase& database,
                        std::vector<data::GlobalOrdersCompanion>& orders) {
  if (orders.empty()) {
    return;
  }
  using Item = std::pair<model::TaskType, UuidBytes>;
  std::unordered_map<UuidBytes, Item> stored;
  database.forEach(
      "SELECT uuid, entity_type, entity_uuid FROM global_orders", [&](const data::RowView& row) {
        const auto type = model::enumByName<model::TaskType>(row.text(1));
        stored.emplace(row.uuid(0), Item(type.value_or(model::TaskType::task), row.uuid(2)));
      });
  const std::uint64_t keyMask = columnBit<data::GlobalOrders>("uuid") |
                                columnBit<data::GlobalOrders>("entity_type") |
                                columnBit<data::GlobalOrders>("entity_uuid");
  for (data::GlobalOrdersCompanion& order : orders) {
    Item item(order.entityType.value(), order.entityUuid.value());
    const auto it = stored.find(order.uuid.value());
    if (it != stored.end() && it->second != item) {
      // Repointing the stored row would leave its own item without an order row.
      order.uuid = UuidBytes::random();
    }
    stored.insert_or_assign(order.uuid.value(), item);
    upsertOnKey<data::GlobalOrders>(database, order, "\"entity_type\", \"entity_uuid\"", keyMask,
                                    "");
  }
  notifyWritten(database, data::GlobalOrders::sqlName);
}

// An imported task that no order row lists would still be shown, but first and out of its
// place; it gets an order row under its own seq.
void orderUnlistedTasks(data::AppDatabase& database, const std::vector<ImportedTask>& tasks) {
  if (tasks.empty()) {
    return;
  }
  std::unordered_set<UuidBytes> imported;
  imported.reserve(tasks.size());
  for (const ImportedTask& task : tasks) {
    imported.insert(task.row.uuid.value());
  }
  std::vector<data::GlobalOrdersDao::Entry> entries;
  database.forEach(
      "SELECT t.uuid, t.seq FROM independent_tasks AS t WHERE NOT EXISTS (SELECT 1 FROM "
      "global_orders AS o WHERE o.entity_type = 'task' AND o.entity_uuid = t.uuid)",
      [&](const data::RowView& row) {
        UuidBytes uuid = row.uuid(0);
        if (imported.contains(uuid)) {
          entries.push_back({uuid, row.integer(1)});
        }
      });
  if (!entries.empty()) {
    data::GlobalOrdersDao(database).insertOrders(model::TaskType::task, entries);
  }
}

constexpr std::string_view kLivePlans = "SELECT count(*) FROM plan_infos WHERE deleted = 0";
constexpr std::string_view kLiveAccounts =
    "SELECT count(*) FROM task_progress_situations WHERE deleted = 0";

// The limits hold for the data as the import leaves it; a store over a limit already (from an
// older program) may still take an import that does not add to it.
void checkLimit(std::int64_t before, std::int64_t after, std::int64_t limit,
                const std::string& what) {
  if (after > limit && after > before) {
    throw ImportError("the import would make " + std::to_string(after) + " " + what +
                      " that are not deleted; at most " + std::to_string(limit) + " are allowed");
  }
}

void scheduleReminders(data::AppDatabase& database, engine::ReminderScheduler& reminders,
                       const std::vector<std::int64_t>& replaced,
                       const std::vector<ImportedTask>& tasks) {
  for (const std::int64_t id : replaced) {
    try {
      reminders.cancelReminder(id);
    } catch (const std::exception& e) {
      model::logWarning(std::string("An overwritten task's reminder could not be cancelled: ") +
                        e.what());
    }
  }
  std::vector<std::pair<UuidBytes, std::int64_t>> scheduled;
  for (const ImportedTask& task : tasks) {
    if (!task.reminderCandidate) {
      continue;
    }
    const auto row = database.selectSingle(database.independentTasks(),
                                           "SELECT * FROM independent_tasks WHERE uuid = ?",
                                           task.row.uuid.value());
    if (!row) {
      continue;
    }
    const model::Task stored = data::taskFromRow(*row);
    if (!stored.needsReminder() || stored.done || stored.deleted) {
      continue;
    }
    try {
      if (const auto id = reminders.scheduleTaskReminder(stored)) {
        scheduled.emplace_back(task.row.uuid.value(), *id);
      }
    } catch (const std::exception& e) {
      // The import is stored already; a reminder that cannot be set must not undo it.
      model::logWarning("The reminder of the imported task \"" + stored.content +
                        "\" could not be scheduled: " + e.what());
    }
  }
  if (scheduled.empty()) {
    return;
  }
  // The id is this machine's own: the row's change stamp stays as imported.
  database.transaction([&] {
    for (const auto& [uuid, id] : scheduled) {
      database.execute("UPDATE independent_tasks SET notification_id = ? WHERE uuid = ?", id, uuid);
    }
  });
}

// Writes the rows read: every multi-row write in one transaction, then the reminders.
void storeBatch(data::AppDatabase& database, ImportBatch& batch,
                engine::ReminderScheduler* reminders) {
  std::vector<std::int64_t> replaced = database.transaction([&] {
    const std::int64_t plansBefore = count(database, kLivePlans);
    const std::int64_t accountsBefore = count(database, kLiveAccounts);
    importEventsInDay(database, batch.days);
    importPlanCategories(database, batch.categories);
    importTaskProgressSituations(database, batch.accounts);
    importTaskProgressLogs(database, batch.logs);
    importPlanInfos(database, batch.plans);
    std::vector<std::int64_t> overwritten = importIndependentTasks(database, batch.tasks);
    importGlobalOrders(database, batch.orders);
    orderUnlistedTasks(database, batch.tasks);
    checkLimit(accountsBefore, count(database, kLiveAccounts), data::TaskProgressDao::accountLimit,
               "progress accounts");
    checkLimit(plansBefore, count(database, kLivePlans), data::PlanInfosDao::planLimit, "plans");
    return overwritten;
  });
  if (reminders) {
    scheduleReminders(database, *reminders, replaced, batch.tasks);
  }
}

}  // namespace

void importAllData(data::AppDatabase& database, const model::Json& document,
                   engine::ReminderScheduler* reminders) {
  ImportBatch batch = readDocument(document);
  storeBatch(database, batch, reminders);
}

void importAllDataFromText(data::AppDatabase& database, std::string_view text,
                           engine::ReminderScheduler* reminders) {
  ImportBatch batch = DocumentReader().read(text);
  storeBatch(database, batch, reminders);
}

std::string fullImportFromText(data::AppDatabase& database, const services::AppLocalizations& texts,
                               std::string_view text, engine::ReminderScheduler* reminders) {
  if (text.empty()) {
    return "";
  }
  const std::string formatError = texts.pick("JSON 格式错误", "Invalid JSON format");
  const auto failed = [&](std::string_view reason) {
    return texts.pick("导入失败", "Import failed") + ": " + std::string(reason);
  };
  if (const auto problem = jsonTextProblem(text, texts)) {
    return failed(*problem);
  }
  try {
    importAllDataFromText(database, text, reminders);
    return "success";
  } catch (const model::FormatException&) {
    return formatError;
  } catch (const OverlongTextError& e) {
    return failed(e.message(texts));
  } catch (const std::bad_alloc&) {
    return failed(outOfMemoryText(texts));
  } catch (const std::exception&) {
    // A full disk's words exist in both languages.
    return failed(services::errorMessage(std::current_exception(), texts));
  }
}

std::string fullImportFromFile(data::AppDatabase& database, const services::AppLocalizations& texts,
                               const std::filesystem::path& file,
                               engine::ReminderScheduler* reminders) {
  std::string text;
  try {
    if (auto problem = readImportFile(file, texts, text)) {
      return *problem;
    }
  } catch (const std::bad_alloc&) {
    return outOfMemoryText(texts);
  }
  return fullImportFromText(database, texts, text, reminders);
}

ImportCallback fullImportCallback(const ImportWork& work, const services::AppLocalizations& texts) {
  return [work, &texts](std::string text, ImportCompletion done) {
    runImportOffThread(
        work, texts,
        [&texts, text = std::move(text)](data::AppDatabase& connection,
                                         engine::ReminderScheduler& reminders) {
          return fullImportFromText(connection, texts, text, &reminders);
        },
        std::move(done));
  };
}

FileImportCallback fullImportFileCallback(const ImportWork& work,
                                          const services::AppLocalizations& texts) {
  return [work, &texts](std::filesystem::path file, ImportCompletion done) {
    runImportOffThread(
        work, texts,
        [&texts, file = std::move(file)](data::AppDatabase& connection,
                                         engine::ReminderScheduler& reminders) {
          return fullImportFromFile(connection, texts, file, &reminders);
        },
        std::move(done));
  };
}

}  // namespace qm::exchange
