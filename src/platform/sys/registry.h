// The current user's registry: a text store in Wine's .reg form, shared by the game, the online
// library and any other program that reads or writes the same file.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct stat;

namespace platform {

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Value types, numbered as the .reg form numbers them in "hex(N):".
enum class RegDataType : uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  Integer = 4,
  MultiString = 7,
};

struct RegValue {
  std::string name;            // empty for the key's default value ("@")
  uint32_t type = 0;           // a RegDataType number, or another number kept as it was read
  std::string text;            // String, ExpandString: UTF-8 text
  std::vector<uint8_t> bytes;  // every other type, Integer included (4 bytes, little-endian)
};

struct RegKey {
  std::string path;  // full path below the user's root, components joined by "\"
  std::vector<RegValue> values;
};

// One snapshot of the whole store, keys sorted ignoring case. Only the keys written are stored:
// their parents exist without an entry of their own.
class RegTree {
 public:
  bool Exists(std::string_view path) const;  // stored, or the parent of one that is
  RegKey* Find(std::string_view path);       // a stored key: the one that holds values
  const RegKey* Find(std::string_view path) const;
  RegKey& Create(std::string_view path);
  bool Erase(std::string_view path);  // the key and everything below it
  std::vector<std::string> ChildNames(std::string_view path) const;
  const std::vector<RegKey>& Keys() const { return keys_; }
  // A tree of keys already sorted by path ignoring case.
  static RegTree FromSorted(std::vector<RegKey> keys);

 private:
  std::vector<RegKey>::iterator LowerBound(std::string_view path);
  using Range = std::pair<std::vector<RegKey>::const_iterator, std::vector<RegKey>::const_iterator>;
  Range Below(const std::string& prefix) const;  // the keys whose path starts with `prefix`
  std::vector<RegKey> keys_;  // sorted by path ignoring case; small enough for a flat vector
};

// Parses the text form; throws ERegistryException naming the line on anything it cannot read.
// With `damaged`, a line that cannot be read (and the values of a key line that cannot) is
// left out and described there instead; only text that is no store at all still throws.
// Linear in the size of the text: keys deeper than 512 levels are damage.
RegTree ParseRegText(std::string_view text, std::vector<std::string>* damaged = nullptr);
std::string FormatRegText(const RegTree& tree);

// An accessor in the spirit of the platform's registry object: a current key, opened by path, whose
// values are read and written by name. Every write re-reads the file under an advisory lock, applies
// the change and replaces the file atomically, so two processes never lose each other's values.
class Registry {
 public:
  // TEZBROLIN_REGISTRY, else $XDG_CONFIG_HOME/tezbrolin/user.reg, else ~/.config/tezbrolin/user.reg.
  static std::string DefaultStorePath();
  // Called with a message when a damaged store is set aside; the default writes to standard error.
  using DamageReporter = std::function<void(const std::string& message)>;
  static void SetDamageReporter(DamageReporter reporter);

  explicit Registry(std::string storePath = DefaultStorePath());

  const std::string& StorePath() const { return storePath_; }
  const std::string& CurrentPath() const { return currentPath_; }

  // A path starting with "\" is taken from the root, any other from the current key.
  bool OpenKey(std::string_view path, bool canCreate);
  void CloseKey();
  bool KeyExists(std::string_view path);
  bool DeleteKey(std::string_view path);
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();

  bool ValueExists(std::string_view name);
  bool DeleteValue(std::string_view name);
  RegDataType GetDataType(std::string_view name);

  // Missing values: ReadString gives ""; the other readers throw, as does a value of another type.
  std::string ReadString(std::string_view name);
  int32_t ReadInteger(std::string_view name);
  std::vector<uint8_t> ReadBinaryData(std::string_view name);

  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int32_t value);
  void WriteBinaryData(std::string_view name, const std::vector<uint8_t>& value);

  // Runs `writes` as one locked read-modify-write: the store's lock is held from the reading of
  // the file to the saving of everything they change, so what they read (a list to add to, a
  // counter) cannot be changed by another program in between. One replacement of the file;
  // nothing is saved when `writes` throws. Other accessors of this process may still write
  // meanwhile: their changes are kept.
  void Batch(const std::function<void()>& writes);

 private:
  std::string Resolve(std::string_view path) const;
  const RegTree& Snapshot();  // the file as it is now, re-read when it changed
  const RegValue* FindValue(std::string_view name);
  using Change = std::function<void(RegTree&)>;  // owns everything it needs: it may run later
  void Modify(Change change);
  void Save(const std::vector<Change>& changes);
  void WriteValue(std::string_view name, RegValue value);

  std::string storePath_;
  std::string currentPath_;
  bool keyOpen_ = false;
  RegTree cache_;
  bool batching_ = false;
  std::vector<Change> pending_;
  struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeNs = -1;
    bool operator==(const FileStamp&) const = default;
  } cacheStamp_;
  static FileStamp StampOf(const struct stat& st);
};

}  // namespace platform
