#include "data/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "data/errors.h"
#include "model/logger.h"

namespace qm::data {
namespace {

[[noreturn]] void throwError(sqlite3* db, const std::string& sql) {
  throw lastFailureOf(db, sql);
}

bool onlyBlanks(const char* text, const char* end) {
  for (; text < end; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    if (!std::isspace(c) && c != ';') {
      return false;
    }
  }
  return true;
}

bool isInternalTable(const char* name) {
  return name == nullptr || std::string_view(name).starts_with("sqlite_");
}

// What a failing statement says about the file itself, found after it opened.
std::optional<DatabaseFileProblem> damageOf(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
      return DatabaseFileProblem::damaged;
    case SQLITE_NOTADB:
      return DatabaseFileProblem::notADatabase;
    default:
      return std::nullopt;
  }
}

// Makes every missing folder of the path readable by the owner only, as the data in them is.
// Each folder made is added to `made`, also when a later one fails.
void makeFolders(const std::filesystem::path& folder, const std::filesystem::path& file,
                 std::vector<std::filesystem::path>& made) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path path = folder;
       !path.empty() && !std::filesystem::exists(std::filesystem::symlink_status(path, error));
       path = path.parent_path()) {
    missing.push_back(path);
    if (path == path.parent_path()) {
      break;
    }
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), S_IRWXU) == 0) {
      made.push_back(*it);
    } else if (errno != EEXIST) {
      const int cause = errno;
      throw DatabaseFileException(cause == ENOSPC || cause == EDQUOT
                                      ? DatabaseFileProblem::diskFull
                                      : DatabaseFileProblem::noFolder,
                                  file, std::strerror(cause));
    }
  }
}

// SQLite's in-memory and temporary databases have no file of that name.
bool hasNoFile(const std::filesystem::path& file) {
  return file.empty() || file == ":memory:";
}

// A new file is made owner-only before SQLite opens it: its log and index files take the
// file's permissions. `real` is where the file is (the end of its links): O_EXCL makes nothing
// through a link put there meanwhile, so what is made is a new file of this program's. A file
// that is there already is left as it is. Whether the file was made.
bool createPrivately(const std::filesystem::path& file, const std::filesystem::path& real) {
  const int fd =
      ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  const int cause = errno;
  switch (cause) {
    case EEXIST:
      return false;
    case ENOSPC:
    case EDQUOT:
      throw DatabaseFileException(DatabaseFileProblem::diskFull, file, std::strerror(cause));
    case ENOENT:
    case ENOTDIR:
      // The folder went away since it was looked at.
      if (real != file && cause == ENOENT) {
        throw DatabaseFileException::linkIntoMissingFolder(file, real.parent_path());
      }
      throw DatabaseFileException(DatabaseFileProblem::noFolder, file, std::strerror(cause));
    default:
      throw DatabaseFileException(DatabaseFileProblem::notWritable, file, std::strerror(cause));
  }
}

// A transaction of a connection that stores off the window's thread, on a file of the process.
struct RunningStore {
  const Database* connection;
  std::filesystem::path file;
  Database::StoreNotice notice;
};

// The running stores, over every connection of the process: their threads announce them, and
// the busy handlers of the others read them.
std::mutex& runningStoresMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<RunningStore>& runningStores() {
  static std::vector<RunningStore> stores;
  return stores;
}

// SQLite's own waits while the busy timeout runs (sqliteDefaultBusyCallback): a little longer
// each time, then 100 ms at a time.
constexpr int kBusyDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kBusyTotalsMs[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};

}  // namespace

// ---- Construction and opening ------------------------------------------------------------

namespace {

// Enough for the writes between two turns of a watcher; a longer run of writes re-reads whole.
constexpr std::size_t kRowLogLength = 4096;

}  // namespace

Database::Database(FileLocator locator, DatabaseSchema schema, model::Scheduler& scheduler)
    : m_locator(std::move(locator)),
      m_schema(std::move(schema)),
      m_watchers(scheduler),
      m_scheduler(scheduler),
      m_alive(std::make_shared<Database*>(this)) {
  for (const std::string& table : m_schema.rowLoggedTables) {
    RowLog log;
    log.table = table;
    // Room for the whole log up front: it grows inside SQLite's update hook, which must not
    // allocate (an exception cannot pass through SQLite).
    log.recent.reserve(kRowLogLength);
    m_rowLogs.push_back(std::move(log));
  }
}

Database::Database(std::filesystem::path file, DatabaseSchema schema, model::Scheduler& scheduler)
    : Database([file] { return file; }, std::move(schema), scheduler) {}

Database::~Database() {
  endAnnouncedStore();
  m_alive.reset();
  m_cache.clear();
  if (m_db) {
    sqlite3_close_v2(m_db);
  }
}

void Database::open() {
  ensureOpen();
}

void Database::ensureOpen() {
  switch (m_state) {
    case State::open:
    case State::opening:
      return;
    case State::failed:
      std::rethrow_exception(m_failure);
    case State::notOpened:
      break;
  }
  const auto fail = [this] {
    // Without a usable file no later statement can do better.
    m_failure = std::current_exception();
    m_state = State::failed;
  };
  if (!m_path) {
    try {
      m_path = m_locator();
    } catch (...) {
      fail();
      throw;
    }
  }
  // The file is looked at before SQLite opens it, so a file that is refused is never touched.
  DatabaseFileInspection inspection;
  try {
    inspection = inspectDatabaseFile(*m_path, m_schema.version, m_writeAccess);
  } catch (...) {
    fail();
    throw;
  }
  try {
    openFile();
  } catch (const DatabaseFileException&) {
    fail();
    removeWhatTheOpeningMade();
    throw;
  } catch (const DatabaseException& error) {
    // A file SQLite cannot open now will not open later in this run either.
    fail();
    removeWhatTheOpeningMade();
    if (auto problem = fileProblemOf(error, *m_path)) {
      m_failure = std::make_exception_ptr(*problem);
      throw *problem;
    }
    throw;
  }
  m_state = State::opening;
  try {
    try {
      initialise();
    } catch (const DatabaseFileException&) {
      throw;
    } catch (const DatabaseException& error) {
      // What SQLite finds when it reads the file (malformed pages, a read-only file) is a
      // refusal of the file like the ones found before.
      if (auto problem = fileProblemOf(error, *m_path)) {
        throw *problem;
      }
      throw;
    }
    m_state = State::open;
    m_madeByOpening = {};
  } catch (const DatabaseFileException&) {
    fail();
    abandonOpening(inspection.logHasFrames);
    removeWhatTheOpeningMade();
    throw;
  } catch (...) {
    fail();
    abandonOpening(false);
    removeWhatTheOpeningMade();
    throw;
  }
}

void Database::removeWhatTheOpeningMade() noexcept {
  MadeByOpening made = std::move(m_madeByOpening);
  m_madeByOpening = {};
  // A file that held data keeps whatever SQLite put beside it: a log may hold the only copy of
  // pages a checkpoint has begun to write into the file.
  if (!made.file) {
    return;
  }
  // Only this opening can have written to the file (its settings and the schema it was
  // creating), and it failed: nothing of the user's is in it.
  for (const std::filesystem::path& companion : made.companions) {
    ::unlink(companion.c_str());
  }
  const bool undone = made.fileIsNew ? ::unlink(made.file->c_str()) == 0 || errno == ENOENT
                                     : ::truncate(made.file->c_str(), 0) == 0;
  if (!undone) {
    model::logWarning(
        "The file " + made.file->string() +
        " that the failed opening wrote could not be taken back: " + std::strerror(errno));
  }
  // Innermost first; a folder something else was put in meanwhile stays.
  for (auto it = made.folders.rbegin(); it != made.folders.rend(); ++it) {
    ::rmdir(it->c_str());
  }
}

void Database::abandonOpening(bool keepLog) {
  endAnnouncedStore();
  m_depth = 0;
  m_pending.clear();
  m_cache.clear();
  if (keepLog) {
    // The log's frames are another program's (or an interrupted run's): they stay in the log.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void Database::openFile() {
  // A connection is used on one thread only (the UI thread), so SQLite's per-call connection
  // mutex would only cost time on every column read.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (hasNoFile(*m_path)) {
    flags |= SQLITE_OPEN_CREATE;
  } else {
    const std::optional<std::filesystem::path> real = linkTargetOf(*m_path);
    if (!real) {
      throw DatabaseFileException(DatabaseFileProblem::notADatabase, *m_path,
                                  "a loop of symbolic links");
    }
    // Only the folders of the path itself are made: a link into a missing folder was refused
    // by the inspection.
    if (*real == *m_path && m_path->has_parent_path()) {
      makeFolders(m_path->parent_path(), *m_path, m_madeByOpening.folders);
    }
    // SQLite is not let make the file: it would make it readable by all.
    const bool made = createPrivately(*m_path, *real);
    std::error_code error;
    if (made || (std::filesystem::is_regular_file(*real, error) &&
                 std::filesystem::file_size(*real, error) == 0 && !error)) {
      m_madeByOpening.file = *real;
      m_madeByOpening.fileIsNew = made;
      for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path companion = real->string() + suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(companion, error))) {
          m_madeByOpening.companions.push_back(std::move(companion));
        }
      }
    }
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(m_path->string().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DatabaseException failure = db ? lastFailureOf(db) : DatabaseException(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw failure;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_set_authorizer(db, &Database::authorize, this);
  if (!m_rowLogs.empty()) {
    sqlite3_update_hook(db, &Database::rowWritten, this);
  }
  m_db = db;
}

void Database::initialise() {
  // SQLite opens a file it may not write read-only without a word.
  if (sqlite3_db_readonly(m_db, "main") == 1) {
    throw DatabaseFileException(DatabaseFileProblem::notWritable, *m_path);
  }
  // The settings come first: the journal mode cannot change inside the creating transaction.
  // None of them writes to a file already in write-ahead-log mode.
  for (const std::string& pragma : m_schema.pragmas) {
    executeUncached(pragma);
  }
  // The settings' busy timeout, kept by a handler of the connection's own, which also gives way
  // at once to a store off the window's thread.
  {
    Statement timeout(compile("PRAGMA busy_timeout;"));
    m_busyTimeoutMs = timeout.step() ? static_cast<int>(timeout.row().integer(0)) : 0;
  }
  sqlite3_busy_handler(m_db, &Database::onBusy, this);
  const int stored = readUserVersion();
  if (stored > m_schema.version) {
    // The header said otherwise, so the newer version is still in the log: the file is left as
    // the newer program wrote it, and so is its version.
    throw DatabaseFileException(DatabaseFileProblem::newerVersion, *m_path, {}, 0, stored,
                                m_schema.version);
  }
  if (stored != m_schema.version) {
    // Creation or upgrade and the new version land together, so an interrupted first start
    // leaves a file at version 0 that the next start creates again.
    transaction([&] {
      if (stored == 0) {
        if (m_schema.onCreate) {
          m_schema.onCreate(*this);
        }
      } else if (m_schema.onUpgrade) {
        m_schema.onUpgrade(*this, stored, m_schema.version);
      }
      executeUncached("PRAGMA user_version = " + std::to_string(m_schema.version) + ";");
    });
  }
  if (m_schema.onOpen) {
    transaction([&] { m_schema.onOpen(*this); });
  }
}

int Database::readUserVersion() {
  const auto statement = compile("PRAGMA user_version;");
  Statement lease(statement);
  if (!lease.step()) {
    return 0;
  }
  const std::int64_t version = lease.row().integer(0);
  return static_cast<int>(version);
}

void Database::executeUncached(std::string_view sql) {
  ensureOpen();
  Statement statement(compile(sql));
  WriteReport report(*this, statement);
  while (statement.step()) {
  }
}

// ---- Statements --------------------------------------------------------------------------

int Database::authorize(void* self, int action, const char* first, const char* second,
                        const char* /*database*/, const char* /*trigger*/) {
  auto* database = static_cast<Database*>(self);
  // A DELETE without WHERE may empty a table at once, which tells the update hook nothing: in a
  // logged table every row goes one by one, so each is logged.
  if (action == SQLITE_DELETE && !isInternalTable(first) && database->rowLogOf(first)) {
    if (Compilation* target = database->m_compiling) {
      target->writes.insert({first, UpdateKind::delete_});
    }
    return SQLITE_IGNORE;
  }
  Compilation* target = database->m_compiling;
  if (target == nullptr || isInternalTable(first)) {
    return SQLITE_OK;
  }
  (void)second;
  switch (action) {
    case SQLITE_READ: {
      const std::string table(first);
      bool known = false;
      for (const std::string& read : target->reads) {
        known = known || read == table;
      }
      if (!known) {
        target->reads.push_back(table);
      }
      break;
    }
    case SQLITE_INSERT:
      target->writes.insert({first, UpdateKind::insert});
      break;
    case SQLITE_UPDATE:
      target->writes.insert({first, UpdateKind::update});
      break;
    case SQLITE_DELETE:
      target->writes.insert({first, UpdateKind::delete_});
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

std::shared_ptr<PreparedStatement> Database::compile(std::string_view sql) {
  Compilation compilation;
  m_compiling = &compilation;
  sqlite3_stmt* handle = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &handle, &tail);
  m_compiling = nullptr;
  if (rc != SQLITE_OK) {
    noteFailure(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
    throwIfGaveWay(sqlite3_extended_errcode(m_db));
    throwError(m_db, std::string(sql));
  }
  if (handle == nullptr) {
    throw std::invalid_argument("No SQL statement in: " + std::string(sql));
  }
  if (!onlyBlanks(tail, sql.data() + sql.size())) {
    sqlite3_finalize(handle);
    throw std::invalid_argument("One SQL statement at a time: " + std::string(sql));
  }
  auto prepared = std::make_shared<PreparedStatement>(
      handle, std::string(sql), std::move(compilation.reads), std::move(compilation.writes));
  prepared->onFailure = [alive = std::weak_ptr<Database*>(m_alive)](int code,
                                                                    const std::string& message) {
    if (const auto database = alive.lock()) {
      (*database)->noteFailure(code, message);
      (*database)->throwIfGaveWay(code);
    }
  };
  return prepared;
}

void Database::noteFailure(int code, const std::string& message) noexcept {
  const std::optional<DatabaseFileProblem> problem = damageOf(code);
  if (!problem || m_state != State::open || !m_path) {
    return;
  }
  // Nothing more is written to a file found damaged: every later statement fails with the
  // refusal, and closing does not copy the log into it.
  m_state = State::failed;
  try {
    const DatabaseFileException refusal(*problem, *m_path, message, code);
    m_failure = std::make_exception_ptr(refusal);
    model::logError(refusal.what());
  } catch (...) {
    m_failure = std::current_exception();
  }
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!m_onDamage) {
    return;
  }
  // Told on a later turn, outside the statement that failed.
  try {
    m_scheduler.post([alive = std::weak_ptr<Database*>(m_alive)] {
      const auto database = alive.lock();
      if (!database || !(*database)->m_onDamage) {
        return;
      }
      try {
        std::rethrow_exception((*database)->m_failure);
      } catch (const DatabaseFileException& refusal) {
        (*database)->m_onDamage(refusal);
      } catch (...) {
      }
    });
  } catch (...) {
    model::logError("The damage of the database could not be reported");
  }
}

Statement Database::prepare(std::string_view sql) {
  ensureOpen();
  if (m_depth > 0 && sqlite3_get_autocommit(m_db)) {
    // SQLite has rolled the whole transaction back after a severe error; what follows must not
    // run outside it as if it were still atomic.
    throw DatabaseException(SQLITE_ABORT, "The transaction was rolled back by an earlier error",
                            std::string(sql));
  }
  std::shared_ptr<PreparedStatement> statement = m_cache.find(sql);
  if (statement && statement->inUse) {
    // The same text is still running further up (a query inside a row callback): this use
    // gets a statement of its own.
    statement = compile(sql);
  } else if (!statement) {
    statement = compile(sql);
    m_cache.insert(statement);
  }
  if (m_readTracker) {
    m_readTracker->insert(statement->readTables().begin(), statement->readTables().end());
  }
  return Statement(std::move(statement));
}

Database::WriteReport::~WriteReport() {
  if (m_reported || !m_statement.hasRun()) {
    return;
  }
  try {
    m_database.reportWrites(m_statement);
  } catch (const std::exception& error) {
    model::logError(std::string("Could not tell watchers of a write: ") + error.what());
  }
}

ExecResult Database::WriteReport::result() {
  ExecResult result;
  if (!m_statement.prepared().writes().empty()) {
    result.changes = sqlite3_changes64(m_database.m_db);
  }
  result.lastInsertRowId = sqlite3_last_insert_rowid(m_database.m_db);
  m_reported = true;
  m_database.reportWrites(m_statement);
  return result;
}

void Database::reportWrites(const Statement& statement) {
  const TableUpdates& writes = statement.prepared().writes();
  if (writes.empty()) {
    return;
  }
  for (const TableUpdate& update : writes) {
    ++m_writeCounts[update.table];
  }
  if (m_depth > 0) {
    // Widened once, when the transaction ends.
    for (const TableUpdate& update : writes) {
      m_pending.insert(update);
    }
  } else {
    m_committed.insert(writes.begin(), writes.end());
    dispatch(writes);
  }
}

Database::ReadTracking::ReadTracking(Database& database, std::set<std::string>& readTables)
    : m_database(database), m_previous(database.m_readTracker) {
  readTables.clear();
  database.m_readTracker = &readTables;
}

Database::ReadTracking::~ReadTracking() {
  m_database.m_readTracker = m_previous;
}

// ---- Notifications -----------------------------------------------------------------------

void Database::notifyUpdates(const TableUpdates& updates) {
  for (const TableUpdate& update : updates) {
    ++m_writeCounts[update.table];
    // Written some other way: which rows is not known.
    if (RowLog* log = rowLogOf(update.table)) {
      ++log->unknownWrites;
    }
  }
  if (m_depth > 0) {
    m_pending.insert(updates.begin(), updates.end());
  } else {
    dispatch(updates);
  }
}

void Database::dispatch(const TableUpdates& updates) {
  if (updates.empty()) {
    return;
  }
  m_watchers.notify(tablesOf(widenUpdates(updates, m_schema.updateRules)));
}

void Database::reportWatchError(std::exception_ptr error, const ErrorCallback& onError) {
  if (onError) {
    onError(error);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    model::logWarning(std::string("A watched query failed: ") + e.what());
  } catch (...) {
    model::logWarning("A watched query failed");
  }
}

// ---- Change marks ------------------------------------------------------------------------

std::size_t Database::parameterLimit() {
  ensureOpen();
  return static_cast<std::size_t>(
      std::max(1, sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1)));
}

Database::ChangeMark Database::changeMark(std::string_view table) {
  ChangeMark mark;
  if (const auto it = m_writeCounts.find(table); it != m_writeCounts.end()) {
    mark.ownWrites = it->second;
  }
  // Changes only when another connection has committed since this one last asked.
  mark.otherCommits = queryScalar<std::int64_t>("PRAGMA data_version").value_or(0);
  return mark;
}

// ---- Row logs ----------------------------------------------------------------------------

Database::RowLog* Database::rowLogOf(std::string_view table) {
  for (RowLog& log : m_rowLogs) {
    if (log.table == table) {
      return &log;
    }
  }
  return nullptr;
}

void Database::rowWritten(void* self, int /*operation*/, const char* database, const char* table,
                          long long rowid) {
  if (database == nullptr || std::strcmp(database, "main") != 0 || table == nullptr) {
    return;
  }
  RowLog* log = static_cast<Database*>(self)->rowLogOf(table);
  if (log == nullptr) {
    return;
  }
  if (log->recent.size() >= kRowLogLength) {
    log->recent.erase(log->recent.begin(),
                      log->recent.begin() + static_cast<std::ptrdiff_t>(kRowLogLength / 2));
  }
  log->recent.push_back(rowid);
  ++log->appended;
}

Database::RowMark Database::rowMark(std::string_view table) {
  RowMark mark;
  mark.change = changeMark(table);
  if (const RowLog* log = rowLogOf(table)) {
    mark.logged = log->appended;
    mark.unknownWrites = log->unknownWrites;
  }
  return mark;
}

std::optional<std::vector<std::int64_t>> Database::rowsWrittenSince(std::string_view table,
                                                                    const RowMark& mark) {
  const RowLog* log = rowLogOf(table);
  if (log == nullptr || mark.unknownWrites != log->unknownWrites || mark.logged > log->appended ||
      log->appended - mark.logged > log->recent.size()) {
    return std::nullopt;
  }
  // Rows another connection wrote are in no log of this one.
  if (queryScalar<std::int64_t>("PRAGMA data_version").value_or(0) != mark.change.otherCommits) {
    return std::nullopt;
  }
  const auto fresh = static_cast<std::ptrdiff_t>(log->appended - mark.logged);
  return std::vector<std::int64_t>(log->recent.end() - fresh, log->recent.end());
}

// ---- Stores off the window's thread ------------------------------------------------------

int Database::onBusy(void* self, int attempts) {
  auto* database = static_cast<Database*>(self);
  try {
    if (database->m_path) {
      const std::lock_guard lock(runningStoresMutex());
      for (const RunningStore& store : runningStores()) {
        if (store.connection != database && store.file == *database->m_path) {
          database->m_gaveWay = store.notice;
          return 0;
        }
      }
    }
  } catch (...) {
    // Nothing may leave a callback of SQLite's: the statement fails as busy.
    return 0;
  }
  constexpr int kSteps = static_cast<int>(std::size(kBusyDelaysMs));
  const int step = std::clamp(attempts, 0, kSteps - 1);
  int delay = kBusyDelaysMs[step];
  const long long prior =
      kBusyTotalsMs[step] + static_cast<long long>(delay) * std::max(0, attempts - step);
  if (prior + delay > database->m_busyTimeoutMs) {
    delay = static_cast<int>(database->m_busyTimeoutMs - prior);
    if (delay <= 0) {
      return 0;
    }
  }
  sqlite3_sleep(delay);
  return 1;
}

void Database::throwIfGaveWay(int code) {
  std::optional<StoreNotice> notice = std::exchange(m_gaveWay, std::nullopt);
  if (notice && (code & 0xff) == SQLITE_BUSY) {
    throw StoreInProgressError(notice->english, notice->chinese);
  }
}

void Database::endAnnouncedStore() noexcept {
  if (!m_storeAnnounced) {
    return;
  }
  m_storeAnnounced = false;
  const std::lock_guard lock(runningStoresMutex());
  std::erase_if(runningStores(),
                [this](const RunningStore& store) { return store.connection == this; });
}

TableUpdates Database::takeCommittedWrites() {
  return std::exchange(m_committed, TableUpdates());
}

// ---- Transactions ------------------------------------------------------------------------

void Database::runControl(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    const DatabaseException failure = lastFailureOf(m_db, sql);
    noteFailure(failure.code(), text);
    throwIfGaveWay(failure.code());
    throw sqliteFailure(failure.code(), text, sql, failure.systemError());
  }
}

void Database::beginTransaction() {
  ensureOpen();
  if (m_depth == 0) {
    if (m_storeNotice && m_path) {
      // Announced before the lock is asked for: the others consult it only while they wait
      // for the lock, which this connection then holds or is about to.
      const std::lock_guard lock(runningStoresMutex());
      runningStores().push_back({this, *m_path, *m_storeNotice});
      m_storeAnnounced = true;
    }
    try {
      runControl("BEGIN IMMEDIATE");
    } catch (...) {
      endAnnouncedStore();
      throw;
    }
  } else {
    if (sqlite3_get_autocommit(m_db)) {
      throw DatabaseException(SQLITE_ABORT, "The transaction was rolled back by an earlier error");
    }
    if (!m_joinInner) {
      runControl("SAVEPOINT sp" + std::to_string(m_depth + 1));
    }
  }
  ++m_depth;
}

void Database::commitTransaction() {
  if (m_depth == 1) {
    runControl("COMMIT");
    m_depth = 0;
    endAnnouncedStore();
    TableUpdates pending = std::move(m_pending);
    m_pending.clear();
    m_committed.insert(pending.begin(), pending.end());
    dispatch(pending);
  } else {
    if (!joined()) {
      runControl("RELEASE sp" + std::to_string(m_depth));
    }
    --m_depth;
  }
}

void Database::beginReadTransaction() {
  ensureOpen();
  runControl("BEGIN DEFERRED");
  ++m_depth;
}

void Database::endReadTransaction() noexcept {
  // Nothing was written, so ending it either way keeps every row as it was.
  try {
    if (m_db != nullptr && !sqlite3_get_autocommit(m_db)) {
      runControl("COMMIT");
    }
  } catch (const std::exception& error) {
    model::logWarning(std::string("Ending a read transaction failed: ") + error.what());
    if (m_db != nullptr && !sqlite3_get_autocommit(m_db)) {
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  m_depth = 0;
}

void Database::rollbackTransaction() noexcept {
  const bool active = m_db != nullptr && !sqlite3_get_autocommit(m_db);
  // Rows read since a write of this transaction are no longer stored once it is undone.
  for (const TableUpdate& update : m_pending) {
    ++m_writeCounts[update.table];
  }
  try {
    if (m_depth == 1) {
      if (active) {
        runControl("ROLLBACK");
      }
    } else if (active && joined()) {
      // Nothing marks where the joined part began: the whole transaction goes, and what the
      // callers further out still try fails as after any rollback by SQLite itself.
      runControl("ROLLBACK");
    } else if (active) {
      const std::string name = "sp" + std::to_string(m_depth);
      runControl("ROLLBACK TO " + name);
      runControl("RELEASE " + name);
    }
  } catch (const std::exception& error) {
    model::logError(std::string("Rollback failed: ") + error.what());
  }
  --m_depth;
  if (m_depth == 0) {
    endAnnouncedStore();
    // Watchers hear of a rolled-back transaction too: they re-read and find the old rows.
    TableUpdates pending = std::move(m_pending);
    m_pending.clear();
    try {
      dispatch(pending);
    } catch (const std::exception& error) {
      model::logError(std::string("Could not tell watchers of a rollback: ") + error.what());
    }
  }
}

}  // namespace qm::data
