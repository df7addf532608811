// The key-value store over SQLite.
#include "engine/platform/kv_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/files.h"

namespace grit {

namespace {

// Value kinds in the `type` column.
constexpr int kIntType = 0;
constexpr int kStringType = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

enum class OpenOutcome { Ok, Corrupt, Failed };

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

struct KeyValueStore::Db {
    std::string path;
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    /// A write failed: later writes rewrite the whole table until one succeeds.
    bool failing = false;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        if (handle) sqlite3_close_v2(handle);
    }

    using Cache = std::map<std::string, Value, std::less<>>;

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

    /// Reads the entries of a file that cannot be opened for writing (read-only file or
    /// folder), touching nothing; false when even that is impossible.
    static bool readOnly(const std::string& path, Cache& cache) {
        // "immutable" reads the main file without creating the lock and log files beside it.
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
        uri += "?immutable=1";
        sqlite3* handle = nullptr;
        sqlite3_stmt* select = nullptr;
        int skipped = 0;
        bool ok = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(handle, "SELECT key, type, value FROM kv", -1, &select,
                                     nullptr) == SQLITE_OK &&
                  readRows(select, cache, skipped) == SQLITE_DONE;
        sqlite3_finalize(select);
        sqlite3_close_v2(handle);
        if (!ok) cache.clear();
        return ok;
    }

    std::string lastError() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    bool exec(const char* sql, int& rc) {
        rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    }

    /// Opens, checks and loads the file into `cache`; `error` says why when not Ok.
    OpenOutcome open(Cache& cache, std::string& error);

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

    /// Replaces the table's contents with `cache` in one transaction.
    bool rewriteAll(const Cache& cache) {
        int rc;
        if (!exec("BEGIN IMMEDIATE", rc)) return false;
        bool ok = run(eraseAll);
        for (auto it = cache.begin(); ok && it != cache.end(); ++it)
            ok = upsertValue(it->first, it->second);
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

OpenOutcome KeyValueStore::Db::open(Cache& cache, std::string& error) {
    cache.clear();
    // A leading "./" keeps a relative name from ever being read as a URI.
    const std::string name = path.front() == '/' ? path : "./" + path;
    int rc =
        sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = lastError();
        return isCorruption(code) ? OpenOutcome::Corrupt : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(handle, 1);
    // Another process holding the file gets a moment to finish its write.
    sqlite3_busy_timeout(handle, 500);

    // Read-only checks first: a file that is not a sound store of ours is moved aside as it is,
    // never converted or extended.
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
    rc = sqlite3_table_column_metadata(handle, "main", "kv", nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    const bool hasTable = rc == SQLITE_OK;
    if (hasTable && (rc = prepareSelect()) != SQLITE_OK) {
        // A database, but not one of ours (a "kv" table of another shape).
        error = lastError();
        return OpenOutcome::Corrupt;
    }

    // WAL: a commit is in the log file before it returns, so a killed process loses nothing it
    // committed; synchronous=NORMAL keeps the file consistent on power loss without an fsync per
    // write (the last writes before a power cut may be missing).
    if (!exec("PRAGMA journal_mode=WAL", rc) || !exec("PRAGMA synchronous=NORMAL", rc)) {
        sqlite3_finalize(select);
        return fail(rc);
    }
    if (!hasTable) {
        if (!exec(kSchema, rc) || (rc = prepareSelect()) != SQLITE_OK) return fail(rc);
    }
    int skipped = 0;
    rc = readRows(select, cache, skipped);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        cache.clear();
        return fail(rc);
    }
    if (skipped > 0)
        log::warning("The store " + path + " holds " + std::to_string(skipped) +
                     " entries of unknown form; they are ignored and left in the file");

    const char* statements[] = {"INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                                "DELETE FROM kv WHERE key = ?1", "DELETE FROM kv"};
    sqlite3_stmt** targets[] = {&upsert, &erase, &eraseAll};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v2(handle, statements[i], -1, targets[i], nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    if (sqlite3_db_readonly(handle, "main") == 1) {
        // The values read stay available; changes live in memory only.
        error = "the file is read-only";
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Ok;
}

namespace {

/// Moves the database and its journal files to a free "<path>.corrupt[.N]" name.
bool moveAside(const std::string& path, std::string& aside) {
    for (int n = 0; n < 1000; ++n) {
        aside = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (files::exists(aside)) continue;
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

KeyValueStore::KeyValueStore(const std::string& path) {
    auto open = [&](std::string& error) {
        db_ = std::make_unique<Db>();
        db_->path = path;
        OpenOutcome outcome = db_->open(cache_, error);
        if (outcome != OpenOutcome::Ok) db_.reset();
        return outcome;
    };
    if (path.empty()) {
        log::error("The store has no file name; values are kept in memory for this run");
        return;
    }
    std::string error;
    OpenOutcome outcome = open(error);
    if (outcome == OpenOutcome::Failed) {
        // What the file holds still counts for this run (it may only be read-only).
        const bool read = !cache_.empty() || (files::exists(path) && Db::readOnly(path, cache_));
        log::error("Cannot open the store " + path + " for writing (" + error + "); " +
                   (read ? "its values are read, and changes" : "values") +
                   " are kept in memory for this run");
        return;
    }
    if (outcome == OpenOutcome::Ok) return;

    std::string aside;
    if (!moveAside(path, aside)) {
        log::error("The store " + path + " is corrupt (" + error +
                   ") and cannot be moved aside; it is left untouched and values are kept in "
                   "memory for this run");
        return;
    }
    std::string freshError;
    if (open(freshError) != OpenOutcome::Ok) {
        cache_.clear();
        log::error("The store " + path + " is corrupt (" + error + "); it was moved to " + aside +
                   " but a fresh store cannot be created (" + freshError +
                   "); values are kept in memory for this run");
        return;
    }
    log::error("The store " + path + " is corrupt (" + error + "); it was moved to " + aside +
               " and a fresh, empty store was started");
}

KeyValueStore::~KeyValueStore() = default;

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
    write(key, value);
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

void KeyValueStore::write(std::string_view key, const Value& value) {
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(std::string(key), value).first;
    else
        it->second = value;
    if (!db_) return;
    db_->noteWrite(db_->failing ? db_->rewriteAll(cache_) : db_->upsertValue(key, value));
}

void KeyValueStore::deleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it != cache_.end()) cache_.erase(it);
    if (!db_) return;
    db_->noteWrite(db_->failing ? db_->rewriteAll(cache_) : db_->eraseKey(key));
}

void KeyValueStore::deleteAll() {
    cache_.clear();
    if (!db_) return;
    db_->noteWrite(db_->failing ? db_->rewriteAll(cache_) : db_->run(db_->eraseAll));
}

bool KeyValueStore::persistent() const {
    return db_ && !db_->failing;
}

}  // namespace grit
