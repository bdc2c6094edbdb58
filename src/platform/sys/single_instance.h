#pragma once
#include <optional>
#include <string>

namespace platform {

// One running copy per name. The first copy holds an exclusive `flock` on "<name>.lock" and
// listens on the local datagram socket "<name>.sock", both in $XDG_RUNTIME_DIR (or a private
// folder under /tmp). A later copy finds the lock taken and posts a message to the first one.
// Both files are readable and writable by their owner only, so no other user can lock us out
// or make the game end. The game keys the name on its user data folder (NameForFolder).
class SingleInstance {
 public:
  enum class Message { Restore, Terminate };

  // `folder` empty: the user's runtime folder.
  explicit SingleInstance(std::string name, std::string folder = "");
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and opens the socket. False when another copy holds the lock; `Failed()`
  // tells when neither could be decided (the game then runs without the rule).
  bool BecomeFirst();
  bool Failed() const { return failed_; }
  // Posts a message to the copy holding the lock; false when none listens.
  bool Signal(Message message) const;
  // The next message that arrived for this copy, without waiting.
  std::optional<Message> Receive();

  static std::string MessageName(const std::string& name, Message message);
  // `name` for the copies that share `folder`: what one copy keeps there (settings, saved games)
  // another must not write at the same time, while copies with folders of their own do not
  // meet. The same folder reached by another path (a link, "..", a trailing "/") gets the same
  // name; the folder need not exist yet.
  static std::string NameForFolder(const std::string& name, const std::string& folder);
  // $XDG_RUNTIME_DIR, else /tmp/<name>-<uid>, created private to the user.
  static std::string RuntimeFolder(const std::string& name);

 private:
  std::string name_;
  std::string folder_;
  int lockFd_ = -1;
  int socketFd_ = -1;
  bool failed_ = false;
};

}  // namespace platform
