// One copy of the program per user and per device root.
//
// Contract:
// - The claim lives in a private folder chosen from the uid alone, whatever the environment says, so
//   that every copy of a user looks in one place (XDG_RUNTIME_DIR and TMPDIR differ between a desktop
//   session, su, sudo, ssh and cron): /run/user/<uid>/quorvane when /run/user/<uid> is a folder of
//   ours closed to others (the login manager's runtime folder, on memory, emptied at the last logout),
//   else /tmp/quorvane-<uid>. The folder must be a real folder
//   (not a link), ours, and closed to others (0700); one that is not is never used or changed: it is
//   refused with one line on stderr naming it and the fix, and the next candidate is used, or, with
//   none left, the program runs without the rule and that line says so (role Unavailable). Files in
//   the folder are 0600. Names come from a 64-bit hash of the canonical device root ("<hash>.lock",
//   "<hash>.sock").
// - The holder keeps an flock on the lock file (which holds its pid) and listens on the socket. The
//   lock decides who is first: the kernel drops it when a copy dies, so a socket left behind by a
//   crashed run is simply replaced by the next first copy.
// - A holder that does not answer on its socket within about a second (stopped, hung, or its socket
//   deleted or replaced) is stale: the next copy takes the claim over, with one line on stderr. The
//   lock file is replaced by a new one (the stale holder keeps its lock on the old one, which no
//   longer counts), and a stale holder that wakes up later never removes the new holder's socket.
// - The listener serves every connection at once, each for at most a second, so idle connections
//   (a stuck or hostile process of the same user) never make a live holder look stale; beyond 16 at
//   once, a new connection closes the oldest.
// - The first copy's listener thread calls onRaise each time a later copy asks, after checking
//   through the socket's peer credentials that the asker is the same user; requests of other users
//   are dropped unanswered. onRaise runs on that listener thread, never on the caller's: it must
//   only hand the request over (queue it) and return quickly.
// - State is per process and guarded; one claim at a time (claiming again releases the old one).
#pragma once
#include <functional>
#include <string>

namespace handheld {

enum class InstanceRole {
  First,        // this copy holds the claim and listens for raise requests
  Second,       // another live copy holds it: ask it to come forward, then end
  Unavailable,  // the claim could not be checked (see InstanceLockError); run as if first
};

InstanceRole ClaimInstance(const std::string& deviceRoot, std::function<void()> onRaise);
// After a Second claim: asks the holder to come to the front and waits for its answer (about a
// second, as for the check at claim time). True when it answered.
bool AskFirstInstanceToRaise();
// Stops the listener, removes the socket and gives up the claim. Safe to call more than once, at
// exit, and in a forked child (which only drops its inherited copies and removes nothing).
void ReleaseInstance();
// Why the last claim came out Unavailable, in one line; "" otherwise.
std::string InstanceLockError();

// For tests: the folders that stand for /run/user and /tmp ("" for the real ones). Set before a claim;
// a forked child keeps them.
void SetClaimPlacesForTests(const std::string& runUser, const std::string& temp);

}  // namespace handheld
