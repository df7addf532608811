#pragma once
// Persistent key-value store over SQLite: string keys, 32-bit integer or string values.
// An absent integer reads 0, an absent string "". Writes go straight to the database (WAL
// journal) and are cached in memory, so per-frame reads are cheap.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace grit {

struct StoreOptions {
    /// How long opening waits for another program's lock on the file.
    int openBusyTimeoutMs = 5000;
    /// How long each later write (and each attempt to reopen a locked store) waits.
    int writeBusyTimeoutMs = 500;
};

class KeyValueStore {
public:
  /// Opens (or creates) the database file and loads every entry. A corrupt file, a database
  /// of another program or something that is not a regular file is logged, moved aside to
  /// "<path>.corrupt" (never deleted) and replaced by a fresh database. A file that cannot be
  /// written is logged once and left alone; the store then keeps values in memory for the run
  /// and `persistent()` reads false. A file locked by another program is waited on, then
  /// opened again at each later write until it can be, and the run's changes are saved then.
  explicit KeyValueStore(const std::string& path, StoreOptions options = {});
  /// An in-memory store (tests, read-only data directories).
  KeyValueStore();
  /// Tries once more to write changes that could not be written yet.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool hasKey(std::string_view key) const;
  /// The integer under `key`; `fallback` when absent or holding a string.
  int32_t getInt(std::string_view key, int32_t fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setInt(std::string_view key, int32_t value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();
  /// True while values reach the database file: the last write did.
  bool persistent() const;

  /// Groups the writes made while it lives into one transaction: all of them reach the file
  /// or none does (a crash in between leaves the file as before). Batches nest.
  class Batch {
    public:
      explicit Batch(KeyValueStore& store);
      ~Batch();
      Batch(const Batch&) = delete;
      Batch& operator=(const Batch&) = delete;

    private:
      KeyValueStore& store_;
  };

private:
    struct Db;
    using Value = std::variant<int32_t, std::string>;
    using Cache = std::map<std::string, Value, std::less<>>;
    /// Changes not yet in the file: a value, or nullopt for a deleted key.
    using Changes = std::map<std::string, std::optional<Value>, std::less<>>;

    void change(std::string_view key, std::optional<Value> value);
    void flush();
    void tryReopen();

    std::string path_;
    StoreOptions options_;
    std::unique_ptr<Db> db_;
    Cache cache_;
    int batchDepth_ = 0;
    Changes batch_;
    bool batchClearsAll_ = false;
    /// Locked at start: every write tries to open the file again.
    bool reopening_ = false;
    /// Whether the values were read at start; if not, what the file holds wins over the run's
    /// changes made before it could be opened (they were made without knowing it).
    bool readAtStart_ = false;
    Changes pending_;
    bool pendingClearsAll_ = false;
};

}  // namespace grit
