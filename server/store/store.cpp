#include "server/store/store.h"

#include "server/store/pg_connection.h"
#include "server/store/sqlite_connection.h"
#include "server/store/store_error.h"

namespace server::store {

bool Store::IsPostgreSQLUrl(std::string_view target) noexcept {
  return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::unique_ptr<Store> Store::Open(const std::string& target, Mode mode) {
  if (target.empty()) throw StoreError(StoreError::Kind::Connection, "Banco de dados não informado");
  Backend backend = IsPostgreSQLUrl(target) ? Backend::PostgreSQL : Backend::SQLite;
  std::unique_ptr<Store> store(new Store(backend, target, mode));
  // Both fail now, not at the first call, when the database cannot be reached.
  if (backend == Backend::SQLite) store->sqliteFile_ = OpenSQLiteFile(target, mode == Mode::Create);
  store->giveBack(store->connect());
  return store;
}

Store::Store(Backend backend, std::string target, Mode mode)
    : backend_(backend), target_(std::move(target)), mode_(mode) {}

std::string Store::describe() const {
  if (backend_ == Backend::SQLite) return "SQLite " + target_;
  // postgresql://user:password@host/db -> postgresql://user@host/db
  std::string text = target_;
  auto scheme = text.find("://");
  auto at = text.find('@', scheme);
  auto colon = text.find(':', scheme + 3);
  if (at != std::string::npos && colon != std::string::npos && colon < at) text.erase(colon, at - colon);
  return "PostgreSQL " + text;
}

std::unique_ptr<Connection> Store::connect() const {
  if (backend_ == Backend::PostgreSQL) return OpenPostgreSQL(target_);
  return OpenSQLite(target_, mode_ == Mode::Create, sqliteFile_);
}

Store::Lease Store::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  return Lease(*this, connect());
}

void Store::giveBack(std::unique_ptr<Connection> connection) {
  if (!connection || !connection->usable() || connection->inTransaction()) return;
  connection->setCaller({});
  connection->setCallCondition({});
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

Store::Lease::Lease(Store& store, std::unique_ptr<Connection> connection)
    : store_(&store), connection_(std::move(connection)) {}

Store::Lease::~Lease() {
  if (connection_) store_->giveBack(std::move(connection_));
}

}  // namespace server::store
