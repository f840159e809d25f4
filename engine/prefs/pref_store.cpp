#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace engine {
namespace {

namespace fs = std::filesystem;

// File layout, format version 1. Floats are kept as their IEEE-754 bit pattern so that
// every value, NaN and -0 included, reads back exactly (SQLite turns a NaN REAL into NULL).
// Type codes start at 1 so that a zeroed cell never passes for a value.
constexpr std::int64_t kFormatVersion = 1;
constexpr std::int64_t kIntCode = 1;
constexpr std::int64_t kFloatCode = 2;
constexpr std::int64_t kTextCode = 3;
constexpr const char* kMetaTableSql =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kPrefsTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value NOT NULL, "
    "checksum INTEGER NOT NULL) WITHOUT ROWID";

using Value = std::variant<int, float, std::string>;

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// 64-bit FNV-1a over a canonical little-endian encoding. The store id is mixed in so
// that rows from another store (a stray -wal file replayed onto this one) fail the check.
class Checksum {
public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      const auto byte = static_cast<unsigned char>(v >> (8 * i));
      bytes(&byte, 1);
    }
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

std::int64_t typeCode(const Value& v) {
  return std::holds_alternative<int>(v) ? kIntCode : std::holds_alternative<float>(v) ? kFloatCode : kTextCode;
}

std::int64_t storedNumber(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::bit_cast<std::uint32_t>(std::get<float>(v));
}

std::int64_t rowChecksum(std::int64_t storeId, std::string_view key, const Value& v) {
  Checksum c;
  c.u64(static_cast<std::uint64_t>(storeId));
  c.u64(key.size());
  c.bytes(key.data(), key.size());
  c.u64(static_cast<std::uint64_t>(typeCode(v)));
  if (const std::string* text = std::get_if<std::string>(&v)) {
    c.u64(text->size());
    c.bytes(text->data(), text->size());
  } else {
    c.u64(static_cast<std::uint64_t>(storedNumber(v)));
  }
  return std::bit_cast<std::int64_t>(c.value());
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string describe(sqlite3* db, int rc) {
  return std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " [" + std::to_string(rc) + "]";
}

// Why a file failed its check. Only damage lets the store move the file aside; the other two
// say nothing about its contents, so it is left as it is.
enum class Problem {
  Damaged,
  InUse,       // locked by another process, or no memory: not even read
  Unwritable,  // read-only folder or file system, full disk, no permission: read it read-only
};

Problem problemOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_NOMEM: case SQLITE_AUTH:
      return Problem::InUse;
    case SQLITE_CANTOPEN: case SQLITE_IOERR: case SQLITE_PERM: case SQLITE_READONLY: case SQLITE_FULL:
      return Problem::Unwritable;
    default:
      return Problem::Damaged;
  }
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  return Stmt(raw);
}

// Steps a statement that returns no rows, then readies it for the next use.
int run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

void bindText(sqlite3_stmt* s, int index, std::string_view text) {
  // A null pointer would bind NULL rather than an empty text.
  sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

void removeFile(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

void removeWithSidecars(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) removeFile(withSuffix(file, suffix));
}

// rename() is only durable once the directory entry is on disk too.
void syncPath(const fs::path& p, bool directory) {
  const int fd = ::open(p.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void syncParent(const fs::path& file) {
  syncPath(file.has_parent_path() ? file.parent_path() : fs::path("."), true);
}

bool renameDurably(const fs::path& from, const fs::path& to, std::string& failure) {
  syncPath(from, false);
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    failure = "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
  }
  syncParent(to);
  return true;
}

std::string timestampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Moves a damaged file (with the sidecars it came with) to
// <file>.corrupt-YYYYMMDD-HHMMSS[-n] so that support can still look at it.
// Returns the new name, or empty on failure.
fs::path moveAside(const fs::path& file, const std::vector<std::string>& sidecars, std::string& failure) {
  const std::string base = file.string() + ".corrupt-" + timestampNow();
  fs::path aside = base;
  for (int n = 1; pathExists(aside) || pathExists(withSuffix(aside, "-wal")) || pathExists(withSuffix(aside, "-shm"));
       ++n) {
    aside = base + "-" + std::to_string(n);
  }
  if (!renameDurably(file, aside, failure)) return {};
  for (const std::string& suffix : sidecars) {
    std::error_code ec;
    fs::rename(withSuffix(file, suffix), withSuffix(aside, suffix), ec);
  }
  syncParent(file);
  return aside;
}

std::int64_t newStoreId() {
  std::random_device device;
  return static_cast<std::int64_t>((std::uint64_t{device()} << 32) ^ device());
}

// Builds an empty store beside the target and renames it into place, so that a kill
// during creation never leaves a half-made file that would later look damaged.
std::string createStoreFile(const fs::path& file) {
  const fs::path temp = withSuffix(file, ".new");
  removeWithSidecars(temp);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kMetaTableSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kPrefsTableSql, nullptr, nullptr, nullptr);
  Stmt insert;
  if (rc == SQLITE_OK) insert = prepare(raw, "INSERT INTO meta(name, value) VALUES(?1, ?2)", rc);
  for (const auto& [name, value] : {std::pair{"format_version", kFormatVersion}, std::pair{"store_id", newStoreId()}}) {
    if (rc != SQLITE_OK) break;
    bindText(insert.get(), 1, name);
    sqlite3_bind_int64(insert.get(), 2, value);
    rc = run(insert.get()) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  insert.reset();
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  std::string failure = rc == SQLITE_OK ? std::string() : "cannot create " + temp.string() + ": " + describe(raw, rc);
  if (failure.empty() && sqlite3_close(db.release()) != SQLITE_OK) failure = "cannot close " + temp.string();
  if (failure.empty() && renameDurably(temp, file, failure)) return {};
  db.reset();
  removeWithSidecars(temp);
  return failure;
}

// What checking a file gave: when it passed, the open connection and every row.
struct CheckedStore {
  Db db;
  std::int64_t storeId = 0;
  ValueMap values;
  std::string failure;  // empty when the check passed
  Problem problem = Problem::Damaged;
};

struct CheckFailure {
  std::string what;
  Problem problem = Problem::Damaged;
};

CheckFailure sqlFailure(sqlite3* db, int rc, std::string_view during) {
  return {std::string(during) + ": " + describe(db, rc), problemOf(rc)};
}

std::optional<CheckFailure> checkSchema(sqlite3* db) {
  int rc = 0;
  Stmt s = prepare(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", rc);
  if (rc != SQLITE_OK) return sqlFailure(db, rc, "reading the schema");
  const std::pair<const char*, const char*> expected[] = {{"meta", kMetaTableSql}, {"prefs", kPrefsTableSql}};
  std::size_t seen = 0;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    if (seen == std::size(expected) || columnText(s.get(), 0) != "table" ||
        columnText(s.get(), 1) != expected[seen].first || columnText(s.get(), 2) != expected[seen].second) {
      return CheckFailure{"not a preference store (unexpected schema)"};
    }
    ++seen;
  }
  if (rc != SQLITE_DONE) return sqlFailure(db, rc, "reading the schema");
  if (seen != std::size(expected)) return CheckFailure{"not a preference store (tables missing)"};
  return std::nullopt;
}

std::optional<CheckFailure> readMeta(sqlite3* db, std::int64_t& storeId) {
  int rc = 0;
  Stmt s = prepare(db, "SELECT name, value FROM meta", rc);
  if (rc != SQLITE_OK) return sqlFailure(db, rc, "reading meta");
  std::optional<std::int64_t> version, id;
  int rows = 0;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    ++rows;
    if (sqlite3_column_type(s.get(), 1) != SQLITE_INTEGER) return CheckFailure{"meta value is not a number"};
    const std::string name = columnText(s.get(), 0);
    const std::int64_t value = sqlite3_column_int64(s.get(), 1);
    if (name == "format_version") version = value;
    if (name == "store_id") id = value;
  }
  if (rc != SQLITE_DONE) return sqlFailure(db, rc, "reading meta");
  if (rows != 2 || !version || !id) return CheckFailure{"meta table damaged"};
  if (*version != kFormatVersion) return CheckFailure{"format version " + std::to_string(*version) + " is not known"};
  storeId = *id;
  return std::nullopt;
}

std::optional<CheckFailure> readRows(sqlite3* db, std::int64_t storeId, ValueMap& values) {
  int rc = 0;
  Stmt s = prepare(db, "SELECT key, type, value, checksum FROM prefs", rc);
  if (rc != SQLITE_OK) return sqlFailure(db, rc, "reading prefs");
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = s.get();
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 3) != SQLITE_INTEGER) {
      return CheckFailure{"a row has columns of the wrong type"};
    }
    std::string key = columnText(row, 0);
    const std::int64_t code = sqlite3_column_int64(row, 1);
    const int valueType = sqlite3_column_type(row, 2);
    const std::int64_t number = sqlite3_column_int64(row, 2);
    Value value;
    if (code == kIntCode && valueType == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX) {
      value = static_cast<int>(number);
    } else if (code == kFloatCode && valueType == SQLITE_INTEGER && number >= 0 && number <= UINT32_MAX) {
      value = std::bit_cast<float>(static_cast<std::uint32_t>(number));
    } else if (code == kTextCode && valueType == SQLITE_TEXT) {
      value = columnText(row, 2);
    } else {
      return CheckFailure{"key '" + key + "' holds a value that does not match its type"};
    }
    if (sqlite3_column_int64(row, 3) != rowChecksum(storeId, key, value)) {
      return CheckFailure{"key '" + key + "' fails its checksum"};
    }
    if (!values.emplace(std::move(key), std::move(value)).second) return CheckFailure{"a key appears twice"};
  }
  if (rc != SQLITE_DONE) return sqlFailure(db, rc, "reading prefs");
  return std::nullopt;
}

// SQLite takes a URI's path as it stands except for '%', '?' and '#'.
std::string immutableUri(const fs::path& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  std::string uri = "file://";
  for (const char c : (ec ? file : absolute).string()) {
    if (c == '%' || c == '?' || c == '#') {
      constexpr char hex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += {'%', hex[byte >> 4], hex[byte & 15]};
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Opens a store file and checks it all: SQLite's own page check, the schema, the
// format version and every row's checksum. Writes nothing into a file that fails.
CheckedStore checkFile(const fs::path& file, const std::string& name, int flags) {
  const bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
  CheckedStore result;
  auto fail = [&](CheckFailure f) {
    result.failure = std::move(f.what);
    result.problem = f.problem;
    result.values.clear();
    return std::move(result);
  };
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  result.db.reset(raw);
  if (rc != SQLITE_OK) return fail(sqlFailure(raw, rc, "opening"));
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // Closing must not checkpoint a -wal into a file that failed, or the evidence is gone.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, 500);  // the prefs command may hold the file for a moment
  sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);

  Stmt check = prepare(db, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return fail(sqlFailure(db, rc, "quick_check"));
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return fail(sqlFailure(db, rc, "quick_check"));
  if (std::string verdict = columnText(check.get(), 0); verdict != "ok") {
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // one log line
    return fail({"quick_check: " + verdict});
  }
  check.reset();

  if (auto f = checkSchema(db)) return fail(*f);
  if (auto f = readMeta(db, result.storeId)) return fail(*f);
  if (auto f = readRows(db, result.storeId, result.values)) return fail(*f);
  if (readOnly) return result;

  Stmt wal = prepare(db, "PRAGMA journal_mode=WAL", rc);
  if (rc != SQLITE_OK || sqlite3_step(wal.get()) != SQLITE_ROW || columnText(wal.get(), 0) != "wal") {
    spdlog::warn("preference store {} is not in WAL mode ({}); commits stay atomic but slower", file.string(),
                 sqlite3_errmsg(db));
  }
  wal.reset();
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return result;
}

enum class Access { ReadWrite, ReadOnly };

CheckedStore openChecked(const fs::path& file, Access access = Access::ReadWrite) {
  if (access == Access::ReadWrite) return checkFile(file, file.string(), SQLITE_OPEN_READWRITE);
  CheckedStore result = checkFile(file, file.string(), SQLITE_OPEN_READONLY);
  if (result.failure.empty() || result.problem != Problem::Unwritable) return result;
  // Where no -shm can be made (read-only folder, full disk) only an immutable open reads the
  // file; it reads the main file alone, so a commit still in flight in the -wal is dropped
  // as a kill would drop it.
  return checkFile(file, immutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// One consistent copy beside the store, written aside and renamed over the old one,
// so a kill half-way leaves the previous backup intact.
void refreshBackup(sqlite3* db, const fs::path& file) {
  const fs::path temp = withSuffix(file, ".bak-tmp");
  removeWithSidecars(temp);
  int rc = 0;
  Stmt vacuum = prepare(db, "VACUUM INTO ?1", rc);
  if (rc == SQLITE_OK) {
    bindText(vacuum.get(), 1, temp.native());
    rc = run(vacuum.get());
  }
  std::string failure;
  if (rc != SQLITE_OK && rc != SQLITE_DONE) failure = describe(db, rc);
  if (failure.empty() && renameDurably(temp, withSuffix(file, ".bak"), failure)) return;
  removeWithSidecars(temp);
  spdlog::warn("could not refresh the backup of preference store {} ({})", file.string(), failure);
}

}  // namespace

struct PrefStore::Impl {
  fs::path path;
  OpenOutcome outcome = OpenOutcome::CreatedNew;
  Db db;
  Stmt begin, commit, rollback, upsert, erase, eraseAll;
  std::int64_t storeId = 0;
  ValueMap values;
  KeySet pending;       // keys written or deleted since the last flush
  bool wipe = false;    // deleteAll() since the last flush
  std::uint64_t commits = 0;
  bool failing = false;     // the last flush failed
  std::string unwritable;   // without a connection: why flush() fails
  KeySet refusedTexts;      // keys whose over-long text was already logged

  std::string prepareStatements() {
    int rc = SQLITE_OK;
    const std::pair<Stmt*, const char*> statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&upsert, "INSERT OR REPLACE INTO prefs(key, type, value, checksum) VALUES(?1, ?2, ?3, ?4)"},
        {&erase, "DELETE FROM prefs WHERE key = ?1"},
        {&eraseAll, "DELETE FROM prefs"},
    };
    for (auto [stmt, sql] : statements) {
      *stmt = prepare(db.get(), sql, rc);
      if (rc != SQLITE_OK) return describe(db.get(), rc);
    }
    return {};
  }

  void adopt(CheckedStore&& checked) {
    db = std::move(checked.db);
    storeId = checked.storeId;
    values = std::move(checked.values);
  }

  // Kept out of line: setString() is on the per-frame path.
  [[gnu::cold]] [[gnu::noinline]] void refuseText(std::string_view key, std::size_t size) {
    if (!refusedTexts.emplace(key).second) return;
    spdlog::warn("refused a text of {} bytes for '{}' (at most {}); it keeps its value", size, key, kMaxPrefTextBytes);
  }

  void markPending(std::string_view key) {
    if (!pending.contains(key)) pending.emplace(key);
  }

  template <typename T, typename Same, typename Assign>
  void write(std::string_view key, Same same, Assign assign) {
    auto it = values.find(key);
    if (it != values.end()) {
      if (const T* current = std::get_if<T>(&it->second); current && same(*current)) return;
      assign(it->second);
    } else {
      assign(values.try_emplace(std::string(key)).first->second);
    }
    markPending(key);
  }

  // Writes the pending changes in one transaction; returns what went wrong, if anything.
  std::string writePending() {
    int rc = run(begin.get());
    if (rc == SQLITE_DONE && wipe) rc = run(eraseAll.get());
    for (auto key = pending.begin(); rc == SQLITE_DONE && key != pending.end(); ++key) {
      const auto it = values.find(*key);
      if (it == values.end()) {
        bindText(erase.get(), 1, *key);
        rc = run(erase.get());
        continue;
      }
      sqlite3_stmt* s = upsert.get();
      bindText(s, 1, *key);
      sqlite3_bind_int64(s, 2, typeCode(it->second));
      if (const std::string* text = std::get_if<std::string>(&it->second)) {
        bindText(s, 3, *text);
      } else {
        sqlite3_bind_int64(s, 3, storedNumber(it->second));
      }
      sqlite3_bind_int64(s, 4, rowChecksum(storeId, *key, it->second));
      rc = run(s);
    }
    if (rc == SQLITE_DONE) rc = run(commit.get());
    if (rc != SQLITE_DONE) {
      std::string failure = describe(db.get(), rc);
      if (!sqlite3_get_autocommit(db.get())) run(rollback.get());
      return failure;
    }
    // The commit is safe in the -wal; moving it into the main file before the flush counts
    // as done means a lost or damaged -wal can only ever cost a commit still in flight.
    rc = sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) return "committed, but not moved into the file: " + describe(db.get(), rc);
    return {};
  }

  static std::unique_ptr<Impl> openFile(const fs::path& file);
  std::string openOrRecover();
  std::string restoreBackup(bool& cannotWrite);
  std::string readBackupInstead(std::string_view trouble, const std::string& why);

  void openedReadOnly(CheckedStore&& checked) {
    values = std::move(checked.values);
    storeId = checked.storeId;
    outcome = OpenOutcome::ReadOnly;
    unwritable = "it cannot be written";
  }

  std::string createFresh() {
    // A -wal or -shm without its store belongs to nothing and would be replayed onto the new file.
    removeWithSidecars(path);
    if (std::string failure = createStoreFile(path); !failure.empty()) return failure;
    CheckedStore fresh = openChecked(path);
    if (!fresh.failure.empty()) return fresh.failure;
    adopt(std::move(fresh));
    return {};
  }
};

// Checks the file. A damaged one is moved aside; a damaged or missing one is replaced by the
// backup when it is good, else by an empty store. A file that cannot be written is read as it
// is. Every step leaves files that the next start recovers from the same way, wherever a kill
// stops it. Returns why the store cannot be used at all, if it cannot.
std::string PrefStore::Impl::openOrRecover() {
  std::string trouble;  // what was wrong with the file; empty when it was missing
  if (pathExists(path)) {
    // Opening for the check makes empty sidecars of its own; only those that were there
    // before belong to the damaged file.
    std::vector<std::string> sidecars;
    for (const char* suffix : {"-wal", "-shm"}) {
      if (pathExists(withSuffix(path, suffix))) sidecars.emplace_back(suffix);
    }
    CheckedStore checked = openChecked(path);
    if (checked.failure.empty()) {
      adopt(std::move(checked));
      outcome = OpenOutcome::Clean;
      return {};
    }
    if (checked.problem == Problem::InUse) return checked.failure;
    if (checked.problem == Problem::Unwritable) {
      CheckedStore readable = openChecked(path, Access::ReadOnly);
      if (readable.failure.empty()) {
        openedReadOnly(std::move(readable));
        spdlog::warn("preference store {} cannot be written ({}); reading it as it is: progress will not be saved",
                     path.string(), checked.failure);
        return {};
      }
      if (readable.problem != Problem::Damaged) return checked.failure;
      return readBackupInstead("failed its check (" + readable.failure + ")", checked.failure);
    }
    checked.db.reset();
    trouble = "failed its check (" + checked.failure + ")";
    std::string failure;
    const fs::path aside = moveAside(path, sidecars, failure);
    if (aside.empty()) return readBackupInstead(trouble, failure);
    removeWithSidecars(path);
    spdlog::warn("moved the damaged preference store {} aside to {}", path.string(), aside.string());
  } else {
    // A -wal or -shm without its store belongs to nothing (a kill while a damaged store was
    // moved aside leaves them) and would be replayed onto the restored or the new file.
    removeWithSidecars(path);
  }

  const bool hadBackup = pathExists(withSuffix(path, ".bak"));
  std::string backupFailure = "there is no backup";
  if (hadBackup) {
    bool cannotWrite = false;
    backupFailure = restoreBackup(cannotWrite);
    if (backupFailure.empty()) {
      spdlog::warn("preference store {} {}; restored the backup", path.string(),
                   trouble.empty() ? "is missing" : trouble);
      outcome = OpenOutcome::RestoredBackup;
      return {};
    }
    if (cannotWrite) return readBackupInstead(trouble.empty() ? "is missing" : trouble, backupFailure);
    backupFailure = "the backup failed its check (" + backupFailure + ")";
  }
  if (std::string createFailure = createFresh(); !createFailure.empty()) return createFailure;
  if (trouble.empty() && !hadBackup) {
    spdlog::info("created preference store {}", path.string());
    outcome = OpenOutcome::CreatedNew;
    return {};
  }
  spdlog::warn("preference store {} {}; {}; starting with an empty store", path.string(),
               trouble.empty() ? "is missing" : trouble, backupFailure);
  outcome = OpenOutcome::StartedFresh;
  return {};
}

// Copies the backup in under a temporary name and renames it into place, so a kill leaves
// either no store (restored again at the next start) or the whole copy. A backup that fails
// its check is moved aside; one that cannot be copied (a full disk) is left as it is.
std::string PrefStore::Impl::restoreBackup(bool& cannotWrite) {
  const fs::path backup = withSuffix(path, ".bak");
  const fs::path copy = withSuffix(path, ".new");
  std::error_code ec;
  fs::copy_file(backup, copy, fs::copy_options::overwrite_existing, ec);
  std::string failure = ec ? "cannot copy the backup: " + ec.message() : std::string();
  if (failure.empty() && renameDurably(copy, path, failure)) {
    CheckedStore restored = openChecked(path);
    if (restored.failure.empty()) {
      adopt(std::move(restored));
      return {};
    }
    restored.db.reset();
    removeWithSidecars(path);
    if (restored.problem == Problem::Damaged) {
      std::string ignored;
      moveAside(backup, {}, ignored);
      return restored.failure;
    }
    failure = restored.failure;
  }
  removeWithSidecars(copy);
  cannotWrite = true;
  return failure;
}

// When the file cannot be replaced, the player still sees what the backup holds.
std::string PrefStore::Impl::readBackupInstead(std::string_view trouble, const std::string& why) {
  CheckedStore backup = openChecked(withSuffix(path, ".bak"), Access::ReadOnly);
  if (!backup.failure.empty()) return why;
  openedReadOnly(std::move(backup));
  spdlog::warn("preference store {} {} and cannot be replaced ({}); reading its backup: progress will not be saved",
               path.string(), trouble, why);
  return {};
}

std::unique_ptr<PrefStore::Impl> PrefStore::Impl::openFile(const fs::path& file) {
  auto impl = std::make_unique<Impl>();
  impl->path = file;
  auto unavailable = [&](const std::string& why) {
    spdlog::error("preference store {} cannot be used ({}); changes will not be saved", file.string(), why);
    impl->outcome = OpenOutcome::Unavailable;
    impl->unwritable = "it could not be opened";
    impl->db.reset();
    impl->values.clear();
    return std::move(impl);
  };

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return unavailable("cannot create its folder: " + ec.message());
  removeWithSidecars(withSuffix(file, ".new"));
  removeWithSidecars(withSuffix(file, ".bak-tmp"));

  if (std::string failure = impl->openOrRecover(); !failure.empty()) return unavailable(failure);
  if (impl->outcome == OpenOutcome::ReadOnly) return impl;
  if (std::string failure = impl->prepareStatements(); !failure.empty()) return unavailable(failure);
  // Only a file that opened whole holds the player's data; a new, fresh or just restored one
  // would overwrite a backup that may be all that is left of it.
  if (impl->outcome == OpenOutcome::Clean) refreshBackup(impl->db.get(), file);
  return impl;
}

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PrefStore::~PrefStore() {
  if (dirty()) flush();
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& file) {
  if (file.empty()) {
    spdlog::warn("no place to keep preferences; they will not be saved");
    return inMemory();
  }
  try {
    return std::unique_ptr<PrefStore>(new PrefStore(Impl::openFile(file)));
  } catch (const std::exception& e) {
    spdlog::error("preference store {} cannot be used ({}); changes will not be saved", file.string(), e.what());
    auto impl = std::make_unique<Impl>();
    impl->path = file;
    impl->outcome = OpenOutcome::Unavailable;
    impl->unwritable = "it could not be opened";
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
  }
}

std::unique_ptr<PrefStore> PrefStore::inMemory() {
  return std::unique_ptr<PrefStore>(new PrefStore(std::make_unique<Impl>()));
}

OpenOutcome PrefStore::openOutcome() const { return impl_->outcome; }

int PrefStore::getInt(std::string_view key, int defaultValue) const {
  const auto it = impl_->values.find(key);
  const int* v = it == impl_->values.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PrefStore::getFloat(std::string_view key, float defaultValue) const {
  const auto it = impl_->values.find(key);
  const float* v = it == impl_->values.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = impl_->values.find(key);
  const std::string* v = it == impl_->values.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void PrefStore::setInt(std::string_view key, int value) {
  impl_->write<int>(key, [&](int current) { return current == value; }, [&](Value& v) { v = value; });
}

void PrefStore::setFloat(std::string_view key, float value) {
  impl_->write<float>(
      key, [&](float current) { return std::bit_cast<std::uint32_t>(current) == std::bit_cast<std::uint32_t>(value); },
      [&](Value& v) { v = value; });
}

void PrefStore::setString(std::string_view key, std::string_view value) {
  if (value.size() > kMaxPrefTextBytes) return impl_->refuseText(key, value.size());
  impl_->write<std::string>(
      key, [&](const std::string& current) { return current == value; },
      [&](Value& v) {
        if (std::string* text = std::get_if<std::string>(&v)) {
          text->assign(value);
        } else {
          v.emplace<std::string>(value);
        }
      });
}

bool PrefStore::hasKey(std::string_view key) const { return impl_->values.contains(key); }

void PrefStore::deleteKey(std::string_view key) {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->markPending(key);
}

void PrefStore::deleteAll() {
  if (impl_->values.empty()) return;  // pending deletions, if any, already empty the file
  impl_->values.clear();
  impl_->pending.clear();
  impl_->wipe = true;
}

bool PrefStore::flush() {
  Impl& s = *impl_;
  if (!dirty()) return true;
  if (s.path.empty()) {
    s.pending.clear();
    s.wipe = false;
    return true;
  }
  const std::string failure = s.db ? s.writePending() : s.unwritable;
  if (failure.empty()) {
    s.pending.clear();
    s.wipe = false;
    ++s.commits;
    if (s.failing) spdlog::info("preference store {} saved again", s.path.string());
    s.failing = false;
    return true;
  }
  if (!s.failing) {
    spdlog::warn("could not save preference store {} ({}); the changes are kept for the next try",
                 s.path.string(), failure);
    s.failing = true;
  }
  return false;
}

bool PrefStore::dirty() const { return impl_->wipe || !impl_->pending.empty(); }

bool PrefStore::cannotSave() const { return !impl_->path.empty() && (!impl_->db || impl_->failing); }

std::uint64_t PrefStore::commitCount() const { return impl_->commits; }

std::vector<PrefEntry> PrefStore::entries() const {
  std::vector<PrefEntry> out;
  out.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) {
    PrefEntry e{key, PrefType::Int, 0, 0.0f, {}};
    if (const int* i = std::get_if<int>(&value)) {
      e.intValue = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      e.type = PrefType::Float;
      e.floatValue = *f;
    } else {
      e.type = PrefType::Text;
      e.textValue = std::get<std::string>(value);
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
  return out;
}

const fs::path& PrefStore::path() const { return impl_->path; }

fs::path defaultPrefsPath(const std::optional<fs::path>& dataDir) {
  if (dataDir) return *dataDir / "prefs.db";
  // Relative values are invalid for XDG variables and are ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "velkaro" / "prefs.db";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "velkaro" / "prefs.db";
  }
  return {};
}

}  // namespace engine
