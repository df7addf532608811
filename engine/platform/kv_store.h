#pragma once
// Persistent key-value store over SQLite: string keys, 32-bit integer or string values.
// An absent integer reads 0, an absent string "". Writes go straight to the database (WAL
// journal) and are cached in memory, so per-frame reads are cheap.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace grit {

class KeyValueStore {
public:
    /// Opens (or creates) the database file and loads every entry. A corrupt file is logged,
    /// moved aside to "<path>.corrupt" (never deleted) and replaced by a fresh database. A file
    /// that cannot be opened or written is logged once and left alone; the store then keeps
    /// values in memory for the run and `persistent()` reads false.
    explicit KeyValueStore(const std::string& path);
    /// An in-memory store (tests, read-only data directories).
    KeyValueStore();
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
    /// True while values reach the database file.
    bool persistent() const;

private:
    struct Db;
    using Value = std::variant<int32_t, std::string>;
    void write(std::string_view key, const Value& value);
    std::unique_ptr<Db> db_;
    std::map<std::string, Value, std::less<>> cache_;
};

}  // namespace grit
