// The stand-in service's state: one SQLite file under its data folder, one
// connection shared by the server's threads. Every statement takes its
// values as bound parameters; a Transaction holds the connection for its
// scope so that changes belonging together land together.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class SqlRow {
 public:
  explicit SqlRow(std::vector<SqlValue> values) : values_(std::move(values)) {}
  // Column values converted as SQLite would; a missing column gives 0 or "".
  std::int64_t Int(std::size_t column) const;
  double Double(std::size_t column) const;
  std::string Text(std::size_t column) const;
  bool IsNull(std::size_t column) const;

 private:
  std::vector<SqlValue> values_;
};

class StandinStore {
 public:
  // Opens or creates the file; nullptr with the reason in *error.
  static std::unique_ptr<StandinStore> Open(const std::string& path, std::string* error);
  ~StandinStore();
  StandinStore(const StandinStore&) = delete;
  StandinStore& operator=(const StandinStore&) = delete;

  // Statements without parameters, separated by ';' (the schema).
  bool ExecuteScript(std::string_view sql);
  bool Execute(std::string_view sql, std::initializer_list<SqlValue> params = {});
  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> params = {});
  std::optional<SqlRow> QueryOne(std::string_view sql, std::initializer_list<SqlValue> params = {});
  std::int64_t LastInsertRowId();
  const std::string& LastError() const { return lastError_; }

  // Commits when Commit() was called, rolls back otherwise.
  class Transaction {
   public:
    explicit Transaction(StandinStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Commit();

   private:
    StandinStore& store_;
    std::unique_lock<std::recursive_mutex> hold_;
    bool finished_ = false;
  };

 private:
  explicit StandinStore(sqlite3* db) : db_(db) {}
  bool Run(std::string_view sql, std::initializer_list<SqlValue> params, std::vector<SqlRow>* rows);

  sqlite3* db_;
  std::recursive_mutex lock_;
  std::string lastError_;
};

}  // namespace standin
