// The key-value store over SQLite.
#include "engine/platform/kv_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <limits>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace grit {

namespace {

// Value kinds in the `type` column.
constexpr int kIntType = 0;
constexpr int kStringType = 1;

// Marks the file as this game's store ("GRTL" in the database header), so a database of another
// program at the same path is never taken for one; the user version numbers the schema.
constexpr int64_t kApplicationId = 0x4752544C;
constexpr int64_t kSchemaVersion = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

enum class OpenOutcome {
    Ok,
    Corrupt,  ///< damaged: moved aside
    Foreign,  ///< not a store of ours (another program's database, a FIFO, a device): moved aside
    Locked,   ///< another program holds the file: opened again later
    Failed,   ///< cannot be written (read-only, a folder in the way, a newer schema)
};

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string fileUri(const std::string& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + "?" + query;
}

bool hasLogContent(const std::string& path) {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

struct KeyValueStore::Db {
    std::string path;
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    /// A write failed: its changes wait for the next write.
    bool failing = false;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        if (handle) sqlite3_close_v2(handle);
    }

    /// Steps `select` (key, type, value) into `cache`; rows of unknown form are counted in
    /// `skipped`. Returns the last step's code (SQLITE_DONE when all went well).
    static int readRows(sqlite3_stmt* select, Cache& cache, int& skipped) {
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            std::string k(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            int type = sqlite3_column_int(select, 1);
            int valueType = sqlite3_column_type(select, 2);
            if (type == kIntType && valueType == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(select, 2);
                if (v >= std::numeric_limits<int32_t>::min() &&
                    v <= std::numeric_limits<int32_t>::max()) {
                    cache.insert_or_assign(std::move(k), static_cast<int32_t>(v));
                    continue;
                }
            } else if (type == kStringType && valueType == SQLITE_TEXT) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
                std::string v(text ? text : "",
                              static_cast<size_t>(sqlite3_column_bytes(select, 2)));
                cache.insert_or_assign(std::move(k), std::move(v));
                continue;
            }
            ++skipped;
        }
        return rc;
    }

    static bool readWith(const std::string& uri, int busyMs, Cache& cache) {
        sqlite3* handle = nullptr;
        sqlite3_stmt* select = nullptr;
        int skipped = 0;
        bool ok = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK &&
                  sqlite3_busy_timeout(handle, busyMs) == SQLITE_OK &&
                  sqlite3_prepare_v2(handle, "SELECT key, type, value FROM kv", -1, &select,
                                     nullptr) == SQLITE_OK &&
                  readRows(select, cache, skipped) == SQLITE_DONE;
        sqlite3_finalize(select);
        sqlite3_close_v2(handle);
        if (!ok) cache.clear();
        return ok;
    }

    /// Reads the entries of a file that cannot be opened for writing, touching nothing; false
    /// when that is impossible. A plain read-only connection sees the commits still in the
    /// log; the immutable mode (which creates no lock files, for read-only folders) reads the
    /// main file alone, so it serves only when the log holds nothing, and never for a file
    /// another program has locked (its main file may be mid-write).
    static bool readOnly(const std::string& path, int busyMs, bool allowImmutable, Cache& cache) {
        if (readWith(fileUri(path, "mode=ro"), busyMs, cache)) return true;
        if (!allowImmutable || hasLogContent(path)) return false;
        return readWith(fileUri(path, "immutable=1"), busyMs, cache);
    }

    std::string lastError() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    bool exec(const char* sql, int& rc) {
        rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    }

    bool pragmaInt(const char* sql, int64_t& out, int& rc) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) out = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_ROW;
    }

    /// Opens, checks and loads the file into `cache`, waiting `openBusyMs` for a lock (and
    /// `writeBusyMs` at each later write); `error` says why when not Ok.
    OpenOutcome open(Cache& cache, std::string& error, int openBusyMs, int writeBusyMs);

    /// Runs a bound statement to completion and resets it.
    bool run(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }

    bool upsertValue(std::string_view key, const Value& value) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(upsert, 2, kIntType);
            sqlite3_bind_int(upsert, 3, *i);
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(upsert, 2, kStringType);
            sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        return run(upsert);
    }

    bool eraseKey(std::string_view key) {
        sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        return run(erase);
    }

    /// Writes `changes` (after clearing the table when `clearAll`) in one transaction.
    bool apply(const Changes& changes, bool clearAll) {
        if (changes.empty() && !clearAll) return true;
        int rc;
        if (!exec("BEGIN IMMEDIATE", rc)) return false;
        bool ok = !clearAll || run(eraseAll);
        for (auto it = changes.begin(); ok && it != changes.end(); ++it)
            ok = it->second ? upsertValue(it->first, *it->second) : eraseKey(it->first);
        if (ok && exec("COMMIT", rc)) return true;
        exec("ROLLBACK", rc);
        return false;
    }

    /// Reports the first failure of a run of failed writes, and the recovery after it.
    void noteWrite(bool ok) {
        if (!ok && !failing) {
            log::error("Cannot write to the store " + path + " (" + lastError() +
                       "); changes are kept in memory until it can be written again");
        } else if (ok && failing) {
            log::info("The store " + path + " can be written again; pending changes are saved");
        }
        failing = !ok;
    }
};

OpenOutcome KeyValueStore::Db::open(Cache& cache, std::string& error, int openBusyMs,
                                    int writeBusyMs) {
    cache.clear();
    // SQLite would open a FIFO or a device as it is and wait on it or read it without end.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "a folder is in the way";
        return OpenOutcome::Failed;
    }
    if (!files::isReadableRegularFile(path, files::FileKind::Store, &error))
        return OpenOutcome::Foreign;

    // A leading "./" keeps a relative name from ever being read as a URI.
    const std::string name = path.front() == '/' ? path : "./" + path;
    int rc =
        sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = lastError();
        if (isBusy(code)) return OpenOutcome::Locked;
        return isCorruption(code) ? OpenOutcome::Corrupt : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(handle, 1);
    // Another process holding the file gets this long to finish its write.
    sqlite3_busy_timeout(handle, openBusyMs);

    // Read-only checks first: a file that is not a sound store of ours is moved aside as it is,
    // never converted or extended.
    int64_t applicationId = 0, userVersion = 0;
    if (!pragmaInt("PRAGMA application_id", applicationId, rc) ||
        !pragmaInt("PRAGMA user_version", userVersion, rc))
        return fail(rc);
    bool hasTable = false, otherObjects = false;
    {
        sqlite3_stmt* list = nullptr;
        rc = sqlite3_prepare_v2(handle,
                                "SELECT type, name FROM sqlite_master "
                                "WHERE substr(name, 1, 7) <> 'sqlite_'",
                                -1, &list, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(list)) != SQLITE_ROW) break;
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            const char* object = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
            if (type && object && std::string_view(type) == "table" &&
                std::string_view(object) == "kv")
                hasTable = true;
            else
                otherObjects = true;
        }
        sqlite3_finalize(list);
        if (rc != SQLITE_DONE) return fail(rc);
    }
    if (applicationId != kApplicationId) {
        // Stores written before the id was set carry none: then the "kv" table alone, with no
        // other tables or schema version, marks the file as ours (an empty file is a new store).
        if (applicationId != 0 || userVersion != 0 || otherObjects) {
            error = applicationId != 0 ? "a database of another program"
                                       : "a database with tables of another program";
            return OpenOutcome::Foreign;
        }
    } else if (userVersion > kSchemaVersion) {
        error = "written by a newer version of the game (store version " +
                std::to_string(userVersion) + ")";
        return OpenOutcome::Failed;
    }

    sqlite3_stmt* check = nullptr;
    // The full check: the quick one does not compare indexes with their tables, and a key index
    // out of step with its rows lets a write land in a row the next opening never reads.
    rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        error = "integrity check: " + verdict;
        return OpenOutcome::Corrupt;
    }
    sqlite3_stmt* select = nullptr;
    auto prepareSelect = [&] {
        return sqlite3_prepare_v2(handle, "SELECT key, type, value FROM kv", -1, &select, nullptr);
    };
    if (hasTable && (rc = prepareSelect()) != SQLITE_OK) {
        if (isBusy(rc)) return fail(rc);
        error = "a \"kv\" table of another shape";
        return OpenOutcome::Foreign;
    }
    auto readAll = [&] {
        int skipped = 0;
        rc = readRows(select, cache, skipped);
        sqlite3_finalize(select);
        select = nullptr;
        if (rc != SQLITE_DONE) {
            cache.clear();
            return false;
        }
        if (skipped > 0)
            log::warning("The store " + path + " holds " + std::to_string(skipped) +
                         " entries of unknown form; they are ignored and left in the file");
        return true;
    };
    if (sqlite3_db_readonly(handle, "main") == 1) {
        // The values read stay available; changes live in memory only.
        if (hasTable && !readAll()) return fail(rc);
        error = "the file is read-only";
        return OpenOutcome::Failed;
    }

    // WAL: a commit is in the log file before it returns, so a killed process loses nothing it
    // committed; synchronous=NORMAL keeps the file consistent on power loss without an fsync per
    // write (the last writes before a power cut may be missing).
    if (!exec("PRAGMA journal_mode=WAL", rc) || !exec("PRAGMA synchronous=NORMAL", rc)) {
        sqlite3_finalize(select);
        return fail(rc);
    }
    if (!hasTable || applicationId != kApplicationId || userVersion != kSchemaVersion) {
        sqlite3_finalize(select);
        select = nullptr;
        const std::string stamp = std::string("BEGIN IMMEDIATE; ") + kSchema +
                                  "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                  "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                                  "; COMMIT";
        if (!exec(stamp.c_str(), rc)) {
            int failed = rc;
            exec("ROLLBACK", rc);
            return fail(failed);
        }
        if ((rc = prepareSelect()) != SQLITE_OK) return fail(rc);
    }
    if (!readAll()) return fail(rc);

    const char* statements[] = {"INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                                "DELETE FROM kv WHERE key = ?1", "DELETE FROM kv"};
    sqlite3_stmt** targets[] = {&upsert, &erase, &eraseAll};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v2(handle, statements[i], -1, targets[i], nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    sqlite3_busy_timeout(handle, writeBusyMs);
    return OpenOutcome::Ok;
}

namespace {

/// Moves the file and its journal files to a free "<path>.corrupt[.N]" name.
bool moveAside(const std::string& path, std::string& aside) {
    for (int n = 0; n < 1000; ++n) {
        aside = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
        // The log belongs to the old file: left in place it would be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (files::exists(path + suffix))
                std::rename((path + suffix).c_str(), (aside + suffix).c_str());
        }
        return true;
    }
    return false;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(const std::string& path, StoreOptions options)
    : path_(path), options_(options) {
    auto open = [&](std::string& error) {
        db_ = std::make_unique<Db>();
        db_->path = path;
        OpenOutcome outcome =
            db_->open(cache_, error, options_.openBusyTimeoutMs, options_.writeBusyTimeoutMs);
        if (outcome != OpenOutcome::Ok) db_.reset();
        return outcome;
    };
    if (path.empty()) {
        log::error("The store has no file name; values are kept in memory for this run");
        return;
    }
    std::string error;
    OpenOutcome outcome = open(error);
    if (outcome == OpenOutcome::Ok) return;
    if (outcome == OpenOutcome::Locked) {
        // What the file holds, log included, if the lock lets readers in; never the main file
        // alone, which may lack the last commits.
        readAtStart_ = Db::readOnly(path, options_.writeBusyTimeoutMs, false, cache_);
        reopening_ = true;
        log::error("The store " + path + " is locked by another program (" + error + "); " +
                   (readAtStart_ ? "its values are read, and changes"
                                 : "its values cannot be read yet, and changes") +
                   " are kept in memory and saved once it can be opened");
        return;
    }
    if (outcome == OpenOutcome::Failed) {
        // What the file holds still counts for this run (it may only be read-only).
        const bool read =
            !cache_.empty() ||
            (files::exists(path) && Db::readOnly(path, options_.writeBusyTimeoutMs, true, cache_));
        log::error("Cannot open the store " + path + " for writing (" + error + "); " +
                   (read ? "its values are read, and changes" : "values") +
                   " are kept in memory for this run");
        return;
    }

    const std::string what =
        outcome == OpenOutcome::Corrupt ? "is corrupt" : "is not a store of this game";
    std::string aside;
    if (!moveAside(path, aside)) {
        log::error("The store " + path + " " + what + " (" + error +
                   ") and cannot be moved aside; it is left untouched and values are kept in "
                   "memory for this run");
        return;
    }
    std::string freshError;
    if (open(freshError) != OpenOutcome::Ok) {
        cache_.clear();
        log::error("The store " + path + " " + what + " (" + error + "); it was moved to " + aside +
                   " but a fresh store cannot be created (" + freshError +
                   "); values are kept in memory for this run");
        return;
    }
    log::error("The store " + path + " " + what + " (" + error + "); it was moved to " + aside +
               " and a fresh, empty store was started");
}

KeyValueStore::~KeyValueStore() {
    // A last try for changes a lock or a full disk kept back.
    if (!pending_.empty() || pendingClearsAll_) flush();
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return cache_.find(key) != cache_.end();
}

int32_t KeyValueStore::getInt(std::string_view key, int32_t fallback) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return fallback;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void KeyValueStore::setInt(std::string_view key, int32_t value) {
    change(key, value);
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
    change(key, std::string(value));
}

void KeyValueStore::deleteKey(std::string_view key) {
    change(key, std::nullopt);
}

void KeyValueStore::deleteAll() {
    cache_.clear();
    pending_.clear();
    pendingClearsAll_ = true;
    if (batchDepth_ == 0) flush();
}

void KeyValueStore::change(std::string_view key, std::optional<Value> value) {
    if (value) {
        auto it = cache_.find(key);
        if (it == cache_.end())
            cache_.emplace(std::string(key), *value);
        else
            it->second = *value;
    } else if (auto it = cache_.find(key); it != cache_.end()) {
        cache_.erase(it);
    }
    auto it = pending_.find(key);
    if (it == pending_.end())
        pending_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    if (batchDepth_ == 0) flush();
}

void KeyValueStore::flush() {
    if (!db_) {
        if (reopening_) {
            tryReopen();
        } else {
            pending_.clear();  // an in-memory store: the cache is all there is
            pendingClearsAll_ = false;
        }
        return;
    }
    const bool ok = db_->apply(pending_, pendingClearsAll_);
    if (ok) {
        pending_.clear();
        pendingClearsAll_ = false;
    }
    db_->noteWrite(ok);
}

void KeyValueStore::tryReopen() {
    auto db = std::make_unique<Db>();
    db->path = path_;
    Cache file;
    std::string error;
    OpenOutcome outcome =
        db->open(file, error, options_.writeBusyTimeoutMs, options_.writeBusyTimeoutMs);
    if (outcome == OpenOutcome::Locked) return;  // the next write tries again
    if (outcome != OpenOutcome::Ok) {
        reopening_ = false;
        pending_.clear();
        pendingClearsAll_ = false;
        log::error("The store " + path_ + " cannot be opened (" + error +
                   "); changes are kept in memory for this run");
        return;
    }
    // Changes made without knowing the file's values never replace values it holds.
    Changes changes;
    int kept = 0;
    const bool clearAll = readAtStart_ && pendingClearsAll_;
    for (auto& [key, value] : pending_) {
        if (!readAtStart_ && file.count(key)) {
            ++kept;
            continue;
        }
        changes.emplace(key, value);
    }
    if (!db->apply(changes, clearAll)) return;
    Cache merged = clearAll ? Cache{} : std::move(file);
    for (auto& [key, value] : changes) {
        if (value)
            merged.insert_or_assign(key, *value);
        else
            merged.erase(key);
    }
    cache_ = std::move(merged);
    db_ = std::move(db);
    reopening_ = false;
    pending_.clear();
    pendingClearsAll_ = false;
    log::info("The store " + path_ + " can be opened again; " + std::to_string(changes.size()) +
              " changes of this run are saved" +
              (kept > 0 ? ", and " + std::to_string(kept) +
                              " values it held are kept over this run's, which were made "
                              "before they could be read"
                        : std::string()));
}

bool KeyValueStore::persistent() const {
    return db_ && pending_.empty() && !pendingClearsAll_;
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) {
    ++store_.batchDepth_;
}

KeyValueStore::Batch::~Batch() {
    if (--store_.batchDepth_ == 0) store_.flush();
}

}  // namespace grit
