#pragma once
// An SQLite database and a prepared statement held for a scope: closed and finalised at its end,
// however it is left.

#include <sqlite3.h>

namespace vorn {

struct database {
  sqlite3* Db = nullptr;
  ~database() { sqlite3_close_v2(Db); }
};

struct statement {
  sqlite3_stmt* Stmt = nullptr;
  ~statement() { sqlite3_finalize(Stmt); }
};

}  // namespace vorn
