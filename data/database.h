#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/databasefile.h"
#include "data/row.h"
#include "data/rowview.h"
#include "data/statement.h"
#include "data/statementcache.h"
#include "data/tableupdate.h"
#include "data/watchstore.h"
#include "model/scheduler.h"
#include "model/stream.h"
#include "model/subscription.h"

struct sqlite3;

namespace qm::data {

class Database;

// Finds the database file when the connection first opens; throws when there is none.
using FileLocator = std::function<std::filesystem::path()>;

// What a database file holds and how an opening brings it up to date.
struct DatabaseSchema {
  int version = 1;
  // Connection settings, run in order every time the file is opened, before anything else.
  std::vector<std::string> pragmas;
  // Creates everything in a file whose stored version is 0.
  std::function<void(Database&)> onCreate;
  // Runs for any other stored version below `version`. A file of a higher version is refused
  // unchanged (DatabaseFileProblem::newerVersion): what a newer program wrote is not ours to
  // rewrite.
  std::function<void(Database&, int from, int to)> onUpgrade;
  // Runs at every opening, after creation or upgrade, in a transaction of its own: brings a file
  // of the same version up to what this program expects of it (indexes added since).
  std::function<void(Database&)> onOpen;
  // Widen the tables a write tells its watchers about.
  std::vector<UpdateRule> updateRules;
  // Tables whose written row ids the connection keeps (rowsWrittenSince), so that a watcher of
  // a long list can re-read the rows a write touched instead of the whole list.
  std::vector<std::string> rowLoggedTables;
};

// What a write statement did.
struct ExecResult {
  std::int64_t changes = 0;          // rows inserted, updated or deleted by it
  std::int64_t lastInsertRowId = 0;  // the connection's last inserted row id
};

using ErrorCallback = std::function<void(std::exception_ptr)>;

// One SQLite connection on the calling thread. It opens on the first statement, not when it is
// made, and refuses a file that is not a database, is cut short or damaged, comes from a newer
// version or may not be written, leaving it untouched (DatabaseFileException, final).
// Statements run synchronously and take their values only as bound parameters. Every write tells
// the watched queries which tables it touched (widened by the schema's update rules); inside a
// transaction those reports are collected and handed out once, when the outermost transaction ends,
// by commit or rollback alike.
class Database {
 public:
  enum class State { notOpened, opening, open, failed };

  Database(FileLocator locator, DatabaseSchema schema, model::Scheduler& scheduler);
  Database(std::filesystem::path file, DatabaseSchema schema, model::Scheduler& scheduler);
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  State state() const { return m_state; }
  // The file, once located.
  const std::optional<std::filesystem::path>& path() const { return m_path; }
  const DatabaseSchema& schema() const { return m_schema; }

  // Opens the connection now unless it is open; rethrows a failure that was final.
  void open();

  // How the opening asks whether the file and its folder may be written (the operating
  // system's answer unless replaced). Before the first statement.
  void setWriteAccessCheck(WriteAccessCheck check) { m_writeAccess = std::move(check); }

  // Told, on a scheduler turn after the statement that found it, when the open file turns out
  // damaged (SQLite finds a malformed page): the connection has then failed for good, and every
  // later statement throws that refusal. Once per connection.
  void setDamageListener(std::function<void(const DatabaseFileException&)> listener) {
    m_onDamage = std::move(listener);
  }

  // ---- Statements ------------------------------------------------------------------------

  // Runs one statement to its end; the arguments bind to its `?` parameters in order.
  template <class... Args>
  ExecResult execute(std::string_view sql, const Args&... args) {
    Statement statement = prepare(sql);
    statement.bindAll(args...);
    WriteReport report(*this, statement);
    while (statement.step()) {
    }
    return report.result();
  }

  // Runs a query and keeps every row.
  template <class... Args>
  QueryResult query(std::string_view sql, const Args&... args) {
    Statement statement = prepare(sql);
    statement.bindAll(args...);
    WriteReport report(*this, statement);
    QueryResult result(statement.prepared().columnNames());
    while (statement.step()) {
      result.append(statement.row());
    }
    return result;
  }

  // Runs a query and hands each row to `onRow(const RowView&)` while it is current.
  template <class OnRow, class... Args>
  void forEach(std::string_view sql, OnRow&& onRow, const Args&... args) {
    Statement statement = prepare(sql);
    statement.bindAll(args...);
    WriteReport report(*this, statement);
    while (statement.step()) {
      onRow(statement.row());
    }
  }

  // Each row mapped by `map(const RowView&)`.
  template <class Map, class... Args>
  auto queryAs(std::string_view sql, Map&& map, const Args&... args)
      -> std::vector<std::decay_t<std::invoke_result_t<Map&, const RowView&>>> {
    std::vector<std::decay_t<std::invoke_result_t<Map&, const RowView&>>> out;
    forEach(
        sql, [&](const RowView& row) { out.push_back(map(row)); }, args...);
    return out;
  }

  // The first column of the first row, or none when there is no row or it holds NULL. T is
  // std::int64_t, double, bool, std::string or model::UuidBytes.
  template <class T, class... Args>
  std::optional<T> queryScalar(std::string_view sql, const Args&... args) {
    std::optional<T> out;
    bool first = true;
    forEach(
        sql,
        [&](const RowView& row) {
          if (first && row.columnCount() > 0 && !row.isNull(0)) {
            out = readAs<T>(row);
          }
          first = false;
        },
        args...);
    return out;
  }

  // ---- Typed rows (defined in data/table.h, which every table header includes) -----------

  // Inserts a partial row: its table's write check first (InvalidDataException, nothing
  // written), then the present columns, with the current time for a left-out created_at or
  // updated_at. Returns the new row id.
  template <class Table>
  std::int64_t insert(const Table& table, const typename Table::Companion& values);
  // Inserts a whole row: every field that is not none.
  template <class Table>
  std::int64_t insert(const Table& table, const typename Table::Row& row);
  // Inserts partial rows in their order, as insert does one, but several rows to a statement:
  // every row is checked before anything is written. Atomic only inside a transaction.
  template <class Table>
  void insertRows(const Table& table, const std::vector<typename Table::Companion>& rows);
  // Inserts, or when a row with the same primary key exists sets the present columns and keeps
  // the others as stored.
  template <class Table>
  std::int64_t upsert(const Table& table, const typename Table::Companion& values);
  // Sets the present columns of the rows that `condition` (SQL after WHERE, with `?` for the
  // arguments) selects; returns how many rows changed. No present column: no statement, 0.
  template <class Table, class... Args>
  std::int64_t update(const Table& table, const typename Table::Companion& values,
                      std::string_view condition, const Args&... args);
  // Runs a query over one table and maps each row by the plain column names. A row that cannot
  // be read (Table::tryMapResolved) is left out with a warning, so one damaged row never fails
  // a whole list.
  template <class Table, class... Args>
  std::vector<typename Table::Row> select(const Table& table, std::string_view sql,
                                          const Args&... args);
  // The one row of the query or none (also when that row cannot be read); more than one row
  // throws model::StateError.
  template <class Table, class... Args>
  std::optional<typename Table::Row> selectSingle(const Table& table, std::string_view sql,
                                                  const Args&... args);

  // Runs a statement that is needed once (schema creation) without keeping it in the cache.
  void executeUncached(std::string_view sql);

  // A compiled statement from the cache (compiled and cached when new). Binding, stepping and
  // reporting its writes are the caller's business; prefer the calls above.
  Statement prepare(std::string_view sql);

  // ---- Transactions ----------------------------------------------------------------------

  // Runs `body` in one transaction and returns what it returns. A transaction begun inside
  // another joins it as a savepoint; an exception rolls back to where this call began and is
  // rethrown. Watchers hear of the writes once the outermost transaction has ended.
  template <class Body>
  auto transaction(Body&& body) -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    beginTransaction();
    try {
      if constexpr (std::is_void_v<Result>) {
        body();
        commitTransaction();
      } else {
        Result result = body();
        commitTransaction();
        return result;
      }
    } catch (...) {
      rollbackTransaction();
      throw;
    }
  }

  // The same, for a body whose failure anywhere undoes all of it: the transactions begun inside
  // join it without savepoints (each costs two statements and a copy of every page it touches
  // first), and a failure in any of them rolls the whole transaction back at once, so nothing
  // after it runs as if the part that failed had been undone alone. Begun inside another
  // transaction, it is an ordinary one.
  template <class Body>
  auto transactionAsOne(Body&& body) -> std::invoke_result_t<Body&> {
    if (m_depth > 0) {
      return transaction(std::forward<Body>(body));
    }
    return transaction([&]() -> std::invoke_result_t<Body&> {
      struct Joining {
        bool& joining;
        explicit Joining(bool& flag) : joining(flag) { joining = true; }
        ~Joining() { joining = false; }
      } joining{m_joinInner};
      return body();
    });
  }

  // Runs `body`, which only reads, over one state of the file: a read transaction that takes no
  // write lock, so the writes of other connections go on meanwhile and the reads see none of
  // them (a long export off the window's thread). Inside a transaction it reads in that one.
  template <class Body>
  auto readTransaction(Body&& body) -> std::invoke_result_t<Body&> {
    if (m_depth > 0) {
      return body();
    }
    beginReadTransaction();
    struct End {
      Database& database;
      ~End() { database.endReadTransaction(); }
    } end{*this};
    return body();
  }

  bool inTransaction() const { return m_depth > 0; }
  int transactionDepth() const { return m_depth; }

  // ---- Stores off the window's thread ----------------------------------------------------

  // The words a waiting write is given while this connection stores: what the store is and
  // what to do, in English and Chinese.
  struct StoreNotice {
    std::string english;
    std::string chinese;
  };
  // Marks this connection as one that stores on a thread of its own, for as long as it lives.
  // While one of its transactions runs, a statement of another connection of this process to
  // the same file that must wait for the write lock fails at once with StoreInProgressError
  // (the notice's words) instead of waiting out the busy timeout, which would hold the window;
  // reads go on meanwhile (the log keeps them apart). Before the first statement.
  void storeInBackground(StoreNotice notice) { m_storeNotice = std::move(notice); }
  // What this connection wrote and committed since it opened, or since the last call: the
  // tables of every committed transaction and of every write outside one. Another connection
  // to the file tells its own watchers of them (notifyUpdates) once the store is over.
  TableUpdates takeCommittedWrites();
  // How long a statement waits for a lock that another connection holds, as the connection
  // settings' PRAGMA busy_timeout set it. The connection's own busy handler keeps it (so that it
  // can give way to a store), and PRAGMA busy_timeout reads 0 since.
  int busyTimeoutMs() const { return m_busyTimeoutMs; }

  // ---- Change marks ----------------------------------------------------------------------

  // Moves on whenever the rows of a table may have changed: a write to it through this
  // connection (also one rolled back since) or a commit by another connection to the file. Rows
  // read under a mark are still the stored rows as long as the mark reads the same.
  struct ChangeMark {
    std::uint64_t ownWrites = 0;
    std::int64_t otherCommits = 0;
    friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
  };
  ChangeMark changeMark(std::string_view table);

  // Where the row log of a table (DatabaseSchema::rowLoggedTables) stands.
  struct RowMark {
    ChangeMark change;
    std::uint64_t logged = 0;
    std::uint64_t unknownWrites = 0;
  };
  RowMark rowMark(std::string_view table);
  // The row ids inserted, updated or deleted in the table through this connection since the
  // mark, in order and possibly repeated, also those of writes rolled back since. None when
  // that cannot be told: the table is not logged, another connection has committed since, the
  // log has dropped entries that old, or a write was reported by hand (notifyUpdates).
  std::optional<std::vector<std::int64_t>> rowsWrittenSince(std::string_view table,
                                                            const RowMark& mark);

  // ---- Notifications and watched queries -------------------------------------------------

  // Tells the watchers of these tables (widened by the update rules): at once outside a
  // transaction, else when the outermost transaction ends. Writes call it themselves.
  void notifyUpdates(const TableUpdates& updates);

  // Watches a query: `query()` runs on a scheduler turn after this call and `onValue` gets its
  // result; it runs again, once per turn, after writes to any of `tables` or to a table the
  // last run read. A failing run goes to `onError` (logged when there is none) and the watch
  // goes on. Dropping the subscription stops it.
  template <class Query, class OnValue>
  model::Subscription watch(std::vector<std::string> tables, Query query, OnValue onValue,
                            ErrorCallback onError = {}) {
    using Result = std::decay_t<std::invoke_result_t<Query&>>;
    WatchStore::Run run = [this, query = std::move(query), onValue = std::move(onValue),
                           onError = std::move(onError)](std::set<std::string>& readTables) {
      std::optional<Result> result;
      std::exception_ptr error;
      {
        ReadTracking tracking(*this, readTables);
        try {
          result.emplace(query());
        } catch (...) {
          error = std::current_exception();
        }
      }
      if (error) {
        reportWatchError(error, onError);
        return;
      }
      onValue(*result);
    };
    return m_watchers.add(std::move(tables), std::move(run));
  }

  // The same watch as a stream: each subscription is a watch of its own.
  template <class Query>
  auto watchStream(std::vector<std::string> tables, Query query)
      -> model::Stream<std::decay_t<std::invoke_result_t<Query&>>> {
    using Result = std::decay_t<std::invoke_result_t<Query&>>;
    std::weak_ptr<Database*> alive = m_alive;
    return model::Stream<Result>([alive, tables = std::move(tables), query = std::move(query)](
                                     typename model::Stream<Result>::ValueCallback onValue,
                                     typename model::Stream<Result>::ErrorCallback onError) {
      const auto self = alive.lock();
      if (!self) {
        return model::Subscription();
      }
      return (*self)->watch(tables, query, std::move(onValue), std::move(onError));
    });
  }

  std::size_t watcherCount() const { return m_watchers.watcherCount(); }
  const StatementCache& statementCache() const { return m_cache; }

 protected:
  sqlite3* handle() const { return m_db; }
  // How many parameters one statement may take.
  std::size_t parameterLimit();

 private:
  // Reports the writes of a statement once it has run, also when it fails part-way.
  class WriteReport {
   public:
    WriteReport(Database& database, const Statement& statement)
        : m_database(database), m_statement(statement) {}
    ~WriteReport();
    ExecResult result();

   private:
    Database& m_database;
    const Statement& m_statement;
    bool m_reported = false;
  };

  // While a watched query runs, the tables its statements read are recorded.
  class ReadTracking {
   public:
    ReadTracking(Database& database, std::set<std::string>& readTables);
    ~ReadTracking();

   private:
    Database& m_database;
    std::set<std::string>* m_previous;
  };

  struct Compilation {
    std::vector<std::string> reads;
    TableUpdates writes;
  };

  template <class T>
  static T readAs(const RowView& row) {
    if constexpr (std::is_same_v<T, bool>) {
      return row.boolean(0);
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(row.integer(0));
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(row.real(0));
    } else if constexpr (std::is_same_v<T, std::string>) {
      return row.text(0);
    } else if constexpr (std::is_same_v<T, model::UuidBytes>) {
      return row.uuid(0);
    } else {
      static_assert(sizeof(T) == 0, "queryScalar: unsupported type");
    }
  }

  static int authorize(void* self, int action, const char* first, const char* second,
                       const char* database, const char* trigger);
  // SQLite's busy handler: gives way at once to a store off the window's thread, else waits as
  // the busy timeout does.
  static int onBusy(void* self, int attempts);
  static void rowWritten(void* self, int operation, const char* database, const char* table,
                         long long rowid);

  // The recent row ids written to one logged table.
  struct RowLog {
    std::string table;
    // Entries ever appended; the log keeps the last ones.
    std::uint64_t appended = 0;
    // Writes reported without their rows: a mark from before one cannot be answered.
    std::uint64_t unknownWrites = 0;
    std::vector<std::int64_t> recent;
  };
  RowLog* rowLogOf(std::string_view table);

  void ensureOpen();
  void openFile();
  void initialise();
  // Ends a failed opening: the connection is closed without copying the log into the file when
  // the file is refused and the log held frames from before.
  void abandonOpening(bool keepLog);
  // After a failed opening that made the file: removes it, the files SQLite made beside it and
  // the folders made for it, so that nothing of the failed start is left where the next one
  // looks (the notice says no new file was made). A file that was there empty is made empty
  // again. Nothing else that was there before is touched.
  void removeWhatTheOpeningMade() noexcept;
  int readUserVersion();
  std::shared_ptr<PreparedStatement> compile(std::string_view sql);
  void reportWrites(const Statement& statement);
  void dispatch(const TableUpdates& updates);
  void beginTransaction();
  void commitTransaction();
  void rollbackTransaction() noexcept;
  void beginReadTransaction();
  void endReadTransaction() noexcept;
  // Whether the innermost open transaction joined one begun by transactionAsOne.
  bool joined() const { return m_joinInner && m_depth > 1; }
  void runControl(const std::string& sql);
  // After a failed statement: a write that gave way to a store throws StoreInProgressError.
  void throwIfGaveWay(int code);
  void endAnnouncedStore() noexcept;
  // A failed statement's code: damage of the file fails the connection for good.
  void noteFailure(int code, const std::string& message) noexcept;
  static void reportWatchError(std::exception_ptr error, const ErrorCallback& onError);

  FileLocator m_locator;
  DatabaseSchema m_schema;
  WriteAccessCheck m_writeAccess = hasWriteAccess;
  std::optional<std::filesystem::path> m_path;
  State m_state = State::notOpened;
  // What the opening under way made: the folders in the order made; the file (where it really
  // is) when the opening made it or found it empty, so that all it holds is the opening's; and
  // the companions SQLite may make beside it that were not there before.
  struct MadeByOpening {
    std::vector<std::filesystem::path> folders;
    std::optional<std::filesystem::path> file;
    bool fileIsNew = false;
    std::vector<std::filesystem::path> companions;
  };
  MadeByOpening m_madeByOpening;
  std::exception_ptr m_failure;
  sqlite3* m_db = nullptr;
  StatementCache m_cache;
  Compilation* m_compiling = nullptr;
  std::set<std::string>* m_readTracker = nullptr;
  int m_depth = 0;
  // While the outermost transaction was begun by transactionAsOne: the ones begun inside join
  // it without savepoints.
  bool m_joinInner = false;
  TableUpdates m_pending;
  TableUpdates m_committed;
  // The busy timeout the connection settings set, which onBusy keeps.
  int m_busyTimeoutMs = 0;
  std::optional<StoreNotice> m_storeNotice;
  // Whether this connection's transaction is announced as a store to the others.
  bool m_storeAnnounced = false;
  // The notice of the store the last busy statement gave way to.
  std::optional<StoreNotice> m_gaveWay;
  // Statements run that write each table, rolled-back ones counted again.
  std::map<std::string, std::uint64_t, std::less<>> m_writeCounts;
  std::vector<RowLog> m_rowLogs;
  WatchStore m_watchers;
  model::Scheduler& m_scheduler;
  std::function<void(const DatabaseFileException&)> m_onDamage;
  std::shared_ptr<Database*> m_alive;
};

}  // namespace qm::data
