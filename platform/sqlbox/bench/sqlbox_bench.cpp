// Cost of the wrapper's common calls on a real file: storing JSON texts by
// key (one transaction per batch, as the caches do, against one commit per
// row) and reading one text back by its key.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/sqlbox/db_obj.h"

namespace {

const std::string kJson(2000, 'j');

// A database file in a private folder of its own, removed afterwards.
class BenchDb {
 public:
  BenchDb() {
    char folder[] = "/tmp/sqlbox-bench-XXXXXX";
    if (mkdtemp(folder)) folder_ = folder;
    db.Open(folder_ + "/bench.db");
    db.CreateTable("Cache", "ID INT PRIMARY KEY NOT NULL, Json TEXT NOT NULL");
  }
  ~BenchDb() {
    db.Close();
    unlink((folder_ + "/bench.db").c_str());
    rmdir(folder_.c_str());
  }

  ZDbObj db;

 private:
  std::string folder_ = ".";
};

void BM_ReplaceBatchInOneTransaction(benchmark::State& state) {
  BenchDb bench;
  ZDbObj& db = bench.db;
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ZDbTransaction transaction(db);
    for (int id = 0; id < batch; ++id) db.ReplaceValue("Cache", {id, kJson});
    transaction.Commit();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ReplaceBatchInOneTransaction)->Arg(100);

void BM_ReplaceRowsOneCommitEach(benchmark::State& state) {
  BenchDb bench;
  ZDbObj& db = bench.db;
  int id = 0;
  for (auto _ : state) db.ReplaceValue("Cache", {id++ % 100, kJson});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplaceRowsOneCommitEach);

void BM_SelectOneTextByKey(benchmark::State& state) {
  BenchDb bench;
  ZDbObj& db = bench.db;
  {
    ZDbTransaction transaction(db);
    for (int id = 0; id < 1000; ++id) db.ReplaceValue("Cache", {id, kJson});
    transaction.Commit();
  }
  int id = 0;
  for (auto _ : state) {
    ZSqlite3_StmtObj stmt;
    db.Select("SELECT * FROM Cache WHERE ID=?", stmt, {id++ % 1000});
    std::string json;
    while (stmt.Step() == ZSqlite3_StmtObj::kRow) json = stmt.Column_Text(1);
    benchmark::DoNotOptimize(json);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectOneTextByKey);

}  // namespace

BENCHMARK_MAIN();
