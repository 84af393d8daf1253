#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "store/records.h"
#include "store/schema_versions.h"

namespace velmor {

/// Any storage failure; the specific ones below are what callers expect and handle.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
/// The store cannot be used at all.
struct StoreUnavailable : StoreError {
  using StoreError::StoreError;
};
/// The database file cannot be opened as this program's database (not a database,
/// another schema, no permission, used by another velmor). The message is one German
/// line naming file and reason, in UTF-8 for standard error.
struct DatabaseRefused : StoreError {
  using StoreError::StoreError;
};
/// A refused file that is damaged or no SQLite database at all, so that a copy of it may
/// have to take its place; `path` names it as the refusal does.
struct DatabaseDamaged : DatabaseRefused {
  DatabaseDamaged(const std::string& message, std::string path)
      : DatabaseRefused(message), path(std::move(path)) {}
  std::string path;
};
struct IndexNotFound : StoreError {
  using StoreError::StoreError;
};
struct NoCurrentRow : StoreError {
  using StoreError::StoreError;
};
struct DuplicateKey : StoreError {
  using StoreError::StoreError;
};
/// An operation given up on what kept it from being done (see set_retry_prompt): none of
/// its writes stayed, and the positions are those before it.
struct StoreGivenUp : StoreError {
  using StoreError::StoreError;
};
/// Another program kept the file locked past the wait, and the operation was given up.
struct StoreBusy : StoreGivenUp {
  using StoreGivenUp::StoreGivenUp;
};
/// A write failed on the storage (a full disk, a size limit, an input/output error), and
/// the user gave it up rather than try again; the message is the reason.
struct StoreFaultGivenUp : StoreGivenUp {
  using StoreGivenUp::StoreGivenUp;
};
/// A mask that only reads (a report, an overview) could not read the file for another
/// reason than a lock; it wrote nothing. Thrown by such a mask, so that the program
/// says that it could not read rather than that data were not stored.
struct StoreReadFailed : StoreError {
  using StoreError::StoreError;
};

enum class Table { AG, AN, KS, Reise };

/// What kept an operation from being done, for the question whether to try it again.
struct Holdup {
  enum class Kind {
    Busy,   ///< another program keeps the file locked past the busy wait
    Fault,  ///< a write failed on the storage: a full disk, a size limit, an I/O error...
  } kind = Kind::Busy;
  std::string reason;  ///< a fault's, short, in German (UTF-8); empty when busy
};

/// The table store: four tables in one SQLite file, each with a current index
/// ("" for insertion order) and a current position (a row, before the first or after
/// the last). In an empty table at_end and at_beginning are both true. After insert_row
/// the new row is current, after update_row the row stays current wherever it now
/// sorts, after delete_row the row that followed it is. The file stays locked against
/// a second Store while this one lives.
class Store {
 public:
  /// open_database: opens or creates the file with the four tables and the indexes
  /// DatumIndex, SatzNrIndex and NameIndex. Throws DatabaseRefused or StoreUnavailable
  /// and leaves a file it refuses exactly as it was.
  /// A file of an older schema version is brought to velmor's in one transaction, after a
  /// copy of it is written beside it as <path>.bak-<its version>; a newer one is refused.
  static std::unique_ptr<Store> open_database(const std::string& path = "VELMOR.DAT");
  /// As above, with the versions given instead of velmor's (a version no program ships yet).
  static std::unique_ptr<Store> open_database(const std::string& path,
                                              const SchemaVersions& versions);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// True when open_database made the file: there was none under its path before.
  bool created_file() const;
  /// True when the file was there but held nothing (0 bytes, as a full disk or a shell's
  /// `>` leaves it): it was made a new database all the same.
  bool found_empty() const;

  std::int32_t row_count(Table t);
  /// Makes the index current and its first row the current row; IndexNotFound otherwise.
  /// "" is insertion order again.
  void set_index(Table t, std::string_view index_name);
  void move_first(Table t);
  void move_last(Table t);
  void move_next(Table t);
  void move_previous(Table t);
  bool at_end(Table t);
  bool at_beginning(Table t);
  /// On the current index: the first row whose key equals the text (for DatumIndex the
  /// text's first 6 characters are DATUM and the rest NAME; each part is padded to its
  /// column's width), else no current row (the position after the last row).
  /// IndexNotFound while the table has no current index.
  void seek_equal(Table t, std::string_view key);

  // The record's type names its table.
  void retrieve_row(AGRecord& r);
  void retrieve_row(ANRecord& r);
  void retrieve_row(KSRecord& r);
  void retrieve_row(ReiseRecord& r);
  void insert_row(const AGRecord& r);
  void insert_row(const ANRecord& r);
  void insert_row(const KSRecord& r);
  void insert_row(const ReiseRecord& r);
  void update_row(const AGRecord& r);
  void update_row(const ANRecord& r);
  void update_row(const KSRecord& r);
  void update_row(const ReiseRecord& r);
  void delete_row(Table t);
  /// Numbers the trip days 1 to n in SATZNR, in the current order of ReiseTable, as one
  /// transaction; the position is after the last row then. std::out_of_range beyond 999
  /// days, which three characters cannot number.
  void renumber_trips();

  /// Runs the writes of fn as one transaction: all of them stay, or none (an exception
  /// from fn undoes them, restores the positions and passes on). A call inside another
  /// joins it. Every write outside a transaction is durable when it returns. The file is
  /// locked for reading from the start, so a transaction that only reads runs fn once;
  /// one that writes runs fn again from its start when the prompt below says so, and
  /// fn must leave outside the store nothing that running it again would repeat wrongly,
  /// nor anything that giving it up would leave wrong.
  void in_transaction(const std::function<void()>& fn);

  /// Asked whenever another program keeps the file locked past the busy wait, and
  /// whenever a write (an insert, update, delete, renumbering, or a transaction that
  /// wrote) fails on the storage: true runs the whole operation (or outermost transaction)
  /// again, false gives it up with StoreBusy or StoreFaultGivenUp. Without a prompt a
  /// busy operation is given up and a storage fault passes on as it came. The prompt is
  /// asked with no transaction open and nothing of the operation written, so the other
  /// program can go on meanwhile and the user can free space.
  void set_retry_prompt(std::function<bool(const Holdup&)> try_again);
  /// How long each lock another program holds is waited for before the prompt is
  /// asked; kBusyWait unless changed. Bounded: a lock never freezes the program.
  void set_busy_wait(std::chrono::milliseconds wait);
  static constexpr std::chrono::milliseconds kBusyWait{2000};

  struct Impl;

 private:
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor
