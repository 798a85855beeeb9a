// Writing the audit trail: the entries noted anywhere in the program (engine/audit.h) go,
// oldest first, to the month file of their instant, each with the operating-system user
// running the program. The scan cycle's tick writes what is pending at its end; a file
// that cannot take them keeps them pending (see engine/audit.h for the bound and what a
// crash loses) and is tried again a minute later, so a locked file does not cost every
// tick its lock wait.
#pragma once

#include <string>

namespace velmora {

// Writes the pending entries. `now`: even within a minute of a failed write (the program
// is ending). Failures are noted in the log once, when they start and when they end.
void WriteAuditTrail(bool now = false);

// The operating-system user running the program: the account of the effective user,
// else $USER, else $LOGNAME, else "".
std::string OsUserName();

// "Program started" and "Program ended", with the version; the end is noted only after a
// start was, and written at once.
void NoteProgramStart();
void NoteProgramEnd();

// The writer's memory (a failure being retried, whether a start was noted); for tests.
void ResetAuditWriter();

} // namespace velmora
