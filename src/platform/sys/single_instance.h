#pragma once
#include <optional>
#include <string>

namespace platform {

// One running copy per name. The first copy holds an exclusive `flock` on a lock file and
// listens on the local datagram socket "<name>.sock" in $XDG_RUNTIME_DIR (or a private folder
// under /tmp); the lock file names that socket. A later copy finds the lock taken and posts a
// message to the socket the lock file names, so copies whose runtime folders differ still meet.
// Both files are readable and writable by their owner only, so no other user can lock us out
// or make the game end. The game keys the name on its user data folder (NameForFolder) and keeps
// the lock in that folder itself: one writer per data folder, whatever the runtime folder.
class SingleInstance {
 public:
  enum class Message { Restore, Terminate };

  // `folder` empty: the user's runtime folder. `lockFolder` empty: the lock is "<name>.lock" in
  // `folder`; else "running.lock" in `lockFolder` (created when missing), and the copy that takes
  // it removes what interrupted writes left there.
  explicit SingleInstance(std::string name, std::string folder = "", std::string lockFolder = "");
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and opens the socket. False when another copy holds the lock; `Failed()`
  // tells when neither could be decided (the game then runs without the rule).
  bool BecomeFirst();
  bool Failed() const { return failed_; }
  // Posts a message to the copy holding the lock; false when none listens. A copy that has just
  // taken the lock is given a moment to open its socket, so the message is not lost.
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
  std::string lockFolder_;  // the data folder this copy is the one writer of, when it is
  std::string lockPath_;
  int lockFd_ = -1;
  int socketFd_ = -1;
  bool failed_ = false;
  std::string SocketPath() const { return folder_ + "/" + name_ + ".sock"; }
  bool SendTo(const std::string& socketPath, Message message) const;
  bool Held() const;  // by some copy (this process's own lock counts)
};

}  // namespace platform
